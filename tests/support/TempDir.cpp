#include "TempDir.h"

void TempDirTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
}

QString TempDirTest::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
}
