#pragma once

#include "utils/xlsx/xlsx_parts.h"

namespace vantrel::xlsxread {

// The cells of one worksheet part; `cellBudget` counts down over the book.
XlsxReader::Sheet xlsxSheet(XlsxArchive &archive, const QString &path, const XlsxParts &parts,
                            const XlsxReader::Limits &limits, qint64 &cellBudget);

} // namespace vantrel::xlsxread
