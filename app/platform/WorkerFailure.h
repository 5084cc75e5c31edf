#pragma once

#include <exception>

namespace WorkerFailure {

// What a worker threw. QtConcurrent hands on an exception that does not
// derive from QException wrapped in QUnhandledException; catch clauses for
// the typed errors need the original.
std::exception_ptr unwrapped(std::exception_ptr failure);

} // namespace WorkerFailure
