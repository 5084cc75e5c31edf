#include "state/StoreTask.h"

#include "domain/Localized.h"
#include "store/FileSystemError.h"
#include "store/StoreError.h"

QString StoreTask::describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StoreError &error) {
        return error.localizedDescription();
    } catch (const FileSystemError &error) {
        return error.localizedDescription();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return localized(QStringLiteral("Unknown error"));
    }
}
