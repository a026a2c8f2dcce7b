#pragma once

#include "platform/file_opener.h"

#include <QStringList>

namespace vantrel {

// Records the paths it would open, for tests.
class FakeFileOpener : public FileOpener
{
public:
    QStringList opened() const { return _opened; }

protected:
    bool launch(const QString &absolutePath) override;

private:
    QStringList _opened;
};

} // namespace vantrel
