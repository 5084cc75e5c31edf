#include "files/FilesLayout.h"

namespace {

constexpr RawValue::Entry<FilesLayout> kFilesLayoutRawTexts[] = {
    {FilesLayout::grid, u"grid"},
    {FilesLayout::list, u"list"},
};

} // namespace

QString toRaw(FilesLayout layout)
{
    return RawValue::text(kFilesLayoutRawTexts, layout);
}

template<>
std::optional<FilesLayout> fromRaw<FilesLayout>(const QString &raw)
{
    return RawValue::find(kFilesLayoutRawTexts, raw);
}
