#pragma once

#include <QString>

namespace vantrel {

// Moves a damaged file of the application's own out of the way under a name
// of its own, "<file>.broken-<yyyyMMdd-HHmmss>" ("-2", "-3"... when that is
// taken), so that neither the next save nor a later damage replaces what may
// still be recovered from it. The new name, or empty when the file could not
// be moved (`systemError`, when given, then holds the system's error number).
QString keepAside(const QString &filePath, int *systemError = nullptr);

} // namespace vantrel
