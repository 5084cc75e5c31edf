#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// Values that a container hands down to everything inside it, looked up
// through the parent chain (the nearest ancestor that sets one wins).
namespace RowEnvironment {

// The inset content keeps free at its top for the window's title bar; 28 when
// no ancestor sets it.
double titleBarInset(const QWidget *widget);
void setTitleBarInset(QWidget *widget, double inset);

// Whether the enclosing list row is selected; false when no ancestor says.
bool isSelectedRow(const QWidget *widget);

// Marks a row widget selected or not for its contents. In high contrast the
// row also takes the primary text colour.
void selectedRowWash(QWidget *row, bool isSelected);

// The row background of high contrast, for list delegates: an accent tint in
// a rounded rectangle inset by 4 points at both ends, with an accent border
// when selected. Outside high contrast the list's own selection is the mark,
// and nothing is painted.
void paintSelectedRowWash(QPainter &painter, const QRectF &rowRect, bool isSelected);

} // namespace RowEnvironment
