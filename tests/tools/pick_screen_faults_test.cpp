// What the pick tool's screens show where they once cut or hid things: the
// remark dialog's long file names, the tag boxes that keep what they show,
// and the plus of the folder panel.
#include "pick_fixture.h"
#include "support/service_fixture.h"

#include "controller/tools/pick/select_controller.h"
#include "page/setting/tag_input.h"
#include "page/tools/local_select_setting_dialog.h"
#include "page/tools/pick/photo_remark_dialog.h"
#include "page/tools/pick/select_page.h"
#include "platform/registry.h"
#include "widget/elided_label.h"
#include "widget/theme.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vantrel::standin {
namespace {

class PickScreenFaultsTest : public ServiceFixture
{
protected:
    void TearDown() override
    {
        Registry::shared().remove<SelectController>();
        ServiceFixture::TearDown();
    }
};

TEST_F(PickScreenFaultsTest, RemarkDialogCutsALongFileNameInItsMiddleWithAnEllipsis)
{
    QTemporaryDir photos;
    auto photo = std::make_shared<LocalPhoto>();
    photo->name = QStringLiteral("婚礼_上午场_教堂外景_新郎新娘与双方父母合影_第三组_DSC_004512_final.JPG");
    photo->path = photos.filePath(photo->name);
    test::pickWrite(photo->path, test::pickJpeg(400, 300));
    photo->complete = 1;
    QWidget context;
    PhotoRemarkDialog dialog(photo, &context);
    dialog.resize(400, 420);
    dialog.show();
    auto *name = dialog.findChild<ElidedLabel *>("remarkFileName");
    ASSERT_TRUE(name);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // What is shown fits the label and says that it is cut; both ends stay.
    const QString shown = name->text();
    EXPECT_EQ(name->fullText(), photo->name);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->contentsRect().width());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("婚礼")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".JPG")));
    EXPECT_EQ(name->toolTip(), photo->name);
    // A short name is shown whole.
    auto short_ = std::make_shared<LocalPhoto>(*photo);
    short_->name = QStringLiteral("IMG_1.JPG");
    PhotoRemarkDialog other(short_, &context);
    other.resize(400, 420);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(other.findChild<ElidedLabel *>("remarkFileName")->text(), QStringLiteral("IMG_1.JPG"));
}

TEST_F(PickScreenFaultsTest, TagBoxesHoldNoMoreThanTheFourCharactersATagKeeps)
{
    // The pick tool's tag box and the project settings' one.
    QString got;
    LocalTagInput local([&](const QString &tag) { got = tag; });
    local.show();
    const auto type = [](QLineEdit *box, const QString &text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    local.box()->setFocus();
    type(local.box(), QStringLiteral("特别好看的照片"));
    EXPECT_EQ(local.box()->text(), QStringLiteral("特别好看"));
    EXPECT_TRUE(local.confirm());
    EXPECT_EQ(got, local.box()->text());

    TagInput setting([](const QString &, qint64) {});
    setting.show();
    setting.nameBox()->setFocus();
    type(setting.nameBox(), QStringLiteral("六个字的标签"));
    EXPECT_EQ(setting.nameBox()->text(), QStringLiteral("六个字的"));
}

TEST_F(PickScreenFaultsTest, FolderPanelShowsAPlus)
{
    auto page = std::make_unique<SelectPage>();
    page->resize(1318, 820);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    const QList<QWidget *> panels = page->findChildren<QWidget *>("startPanel");
    ASSERT_EQ(panels.size(), 2);
    QWidget *folder = panels[0];
    const QImage drawn = folder->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    const auto at = [&](qreal x, qreal y) { return QColor(drawn.pixel(int(x * ratio), int(y * ratio))); };
    const QPointF c(folder->width() / 2.0, folder->height() / 2.0);
    const QColor ground = at(10, 10);
    // The strokes of a plus through the centre, nothing in its corners.
    for (const QPointF &onStroke : {c, c + QPointF(15, 0), c - QPointF(15, 0), c + QPointF(0, 15), c - QPointF(0, 15)})
        EXPECT_NE(at(onStroke.x(), onStroke.y()), ground) << onStroke.x() << "," << onStroke.y();
    for (const QPointF &corner : {c + QPointF(12, 12), c - QPointF(12, 12), c + QPointF(12, -12), c + QPointF(-12, 12)})
        EXPECT_EQ(at(corner.x(), corner.y()), ground) << corner.x() << "," << corner.y();
}

} // namespace
} // namespace vantrel::standin
