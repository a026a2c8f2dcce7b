/*
 * Gives a test a shown page with shared services, fake file dialogs and an overlay host, and takes
 * them apart again in an order the widgets can survive. The file helpers write below the temporary
 * folder and list what a tool left there, so a test can compare both. Bars and screenshots come
 * from the same page on which the dialogs open.
 */
#include "batch_fixture.h"

#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "utils/file/safe_file_writer.h"
#include "widget/info_bar.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace vantrel::test {

void BatchToolFixture::SetUp()
{
    // A static initialiser runs once per process, so the theme is applied at the first set-up
    // only.
    static const bool themed = [] {
        Theme::apply(qApp);
        return true;
    }();
    Q_UNUSED(themed)
    services = std::make_unique<PlatformServices>();
    auto dialogs = std::make_unique<FakeFileDialogs>();
    // The move below empties the unique_ptr, so the pointer the tests use has to be taken first.
    fileDialogs = dialogs.get();
    services->registerFileDialogs(std::move(dialogs));
    PlatformServices::setShared(services.get());
    page = std::make_unique<QWidget>();
    page->resize(1200, 760);
    host = OverlayHost::install(page.get());
    page->show();
    ViewUtil::setGlobalContext(page.get());
}

void BatchToolFixture::TearDown()
{
    // The write limit is static and would otherwise carry over from a full-disk test into the next
    // one.
    SafeFileWriter::setFailAfterBytes(-1);
    ViewUtil::setGlobalContext(nullptr);
    page.reset();
    // Lets deferred deletions run while the services are still shared; they are withdrawn only
    // after that.
    QTest::qWait(1);
    PlatformServices::setShared(nullptr);
}

QString BatchToolFixture::writeFile(const QString &relative, const QByteArray &bytes)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // An ASSERT cannot be used in a function that returns a value, so a failed open is recorded
    // and the path still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
    file.write(bytes);
    return full;
}

QString BatchToolFixture::writeJpeg(const QString &relative, int width, int height, int quality,
                                    const std::vector<ExifEntry> &exif)
{
    // The path seeds the noise, so photos with different names get different pixels.
    QByteArray jpeg = encodeJpeg(noisyImage(width, height, uint32_t(qHash(relative))), quality);
    if (!exif.empty())
        jpeg = withExif(jpeg, exif);
    return writeFile(relative, jpeg);
}

QByteArray BatchToolFixture::readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList BatchToolFixture::filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden files count too, so a leftover with a dotted name shows up in a comparison.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order. Sorting is by character code, which puts "p0(1).jpg" before
    // "p0.jpg".
    files.sort();
    return files;
}

bool BatchToolFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return test::waitUntil(done, timeoutMs);
}

QStringList BatchToolFixture::infoBars() const
{
    QStringList texts;
    // Title and content are joined without a separator, so a test has to look for the joined text.
    for (const InfoBar *bar : test::seenInfoBars(host->infoBarLayer()))
        texts << bar->title() + bar->content();
    return texts;
}

void BatchToolFixture::shot(const QString &name)
{
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");
    QDir().mkpath(folder);
    QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::pageBackground());
    page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    image.save(folder + "/" + name + ".png");
}

} // namespace vantrel::test
