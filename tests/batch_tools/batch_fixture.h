#pragma once

#include "platform/platform_services.h"
#include "support/fake_file_dialogs.h"
#include "support/photo_fixtures.h"
#include "support/wait.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrel {

class OverlayHost;

namespace test {

// A page with its overlay host, fake file dialogs and a temporary folder,
// for the compress and watermark tools and their dialogs.
class BatchToolFixture : public ::testing::Test
{
public:
    static QByteArray readAll(const QString &path);
    // Every file below the folder, relative to it, sorted.
    static QStringList filesUnder(const QString &folder);
    [[nodiscard]] static bool waitFor(const std::function<bool()> &done, int timeoutMs = test::kWaitMs);

protected:
    void SetUp() override;
    void TearDown() override;

    // A JPEG of noise, with EXIF entries when given, written under the
    // temporary folder (folders made as needed); answers its path.
    QString writeJpeg(const QString &relative, int width, int height, int quality = 90,
                      const std::vector<ExifEntry> &exif = {});
    QString writeFile(const QString &relative, const QByteArray &bytes);
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    QStringList infoBars() const;
    // The page as it looks, into build/shots/<name>.png.
    void shot(const QString &name);

    QTemporaryDir dir;
    std::unique_ptr<PlatformServices> services;
    FakeFileDialogs *fileDialogs = nullptr;
    std::unique_ptr<QWidget> page;
    OverlayHost *host = nullptr;
};

} // namespace test
} // namespace vantrel
