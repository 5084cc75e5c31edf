#pragma once

#include <QMainWindow>

// The window shown until the main window with its spaces exists.
class PlaceholderWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget *parent = nullptr);
};
