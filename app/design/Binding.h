#pragma once

#include <functional>
#include <memory>

// A two-way connection to a value that lives elsewhere (the caller's state):
// controls read and write through it and own nothing.
template<typename T>
struct Binding
{
    std::function<T()> get;
    std::function<void(const T &)> set;

    // A binding to a value held by the binding itself; for previews and tests.
    static Binding holding(T initial)
    {
        auto value = std::make_shared<T>(std::move(initial));
        return Binding{[value] { return *value; }, [value](const T &next) { *value = next; }};
    }
};
