#pragma once

#include "platform/url_opener.h"

#include <QList>

namespace vantrel {

// Records the addresses it would open, for tests.
class FakeUrlOpener : public UrlOpener
{
public:
    QList<QUrl> opened() const { return _opened; }

protected:
    bool launch(const QUrl &url) override;

private:
    QList<QUrl> _opened;
};

} // namespace vantrel
