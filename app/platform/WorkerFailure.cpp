#include "platform/WorkerFailure.h"

#include <QException>

std::exception_ptr WorkerFailure::unwrapped(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            return wrapped.exception();
    } catch (...) {
    }
    return failure;
}
