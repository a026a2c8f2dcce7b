#pragma once

// Photo folders and a scripted folder watch for the local tools' tests.

#include "platform/folder_watch.h"

#include <QByteArray>
#include <QString>

class QWidget;

#include <optional>

namespace vantrel::test {

// A real JPEG of the size, in a colour, with an XMP packet carrying the
// rating text when one is given ("5", "abc").
QByteArray pickJpeg(int width, int height, std::optional<QString> rating = std::nullopt, int shade = 120);
// Writes bytes to a file (creating folders); false when it cannot.
bool pickWrite(const QString &path, const QByteArray &bytes);

// Paints the page and waits until the thumbnails it asked for are decoded
// and handed to their views, then paints it again (before a shot).
void pickSettleThumbs(QWidget *page);

// The watch the controller under test gets: the test fires its events.
class PickFakeWatch : public FolderWatch
{
public:
    ~PickFakeWatch() override;
    void watch(const QString &folder, Listener listener) override;
    void cancel() override;

    void fire(Change change, const QString &path) const;
    bool isWatching() const { return bool(_listener); }
    QString folder() const { return _folder; }

    // The watch made last, while it lives.
    static PickFakeWatch *last();
    static Factory factory();

private:
    QString _folder;
    Listener _listener;
};

} // namespace vantrel::test
