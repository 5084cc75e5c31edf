#include "files/FilesLayout.h"

namespace {

constexpr RawValue::Entry<FilesLayout> kRawTexts[] = {
    {FilesLayout::grid, u"grid"},
    {FilesLayout::list, u"list"},
};

} // namespace

QString toRaw(FilesLayout layout)
{
    return RawValue::text(kRawTexts, layout);
}

template<>
std::optional<FilesLayout> fromRaw<FilesLayout>(const QString &raw)
{
    return RawValue::find(kRawTexts, raw);
}
