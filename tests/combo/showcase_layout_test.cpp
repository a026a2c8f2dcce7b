// What the package and portfolio screens show at the smallest window and at
// full HD: every tag of a wrapping row in sight, labels whole, the list
// share code inside its circle, the upload dialog's first picture and the
// viewer's details picture in their own proportions.

#include "support/layout_checks.h"
#include "support/service_fixture.h"

#include "controller/combo/combo_detail_controller.h"
#include "controller/combo/photo_combo_upload_controller.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "page/combo/combo_page.h"
#include "page/combo/combo_settings_view.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/combo/showcase_gallery_page.h"
#include "page/portfolio/portfolio_page.h"
#include "service/combo_service.h"
#include "service/combo_tag_service.h"
#include "service/photo_port_service.h"
#include "service/portfolio_service.h"
#include "service/portfolio_tag_service.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;
using namespace vantrel::test;

namespace {

// Fixture for the widget tests: one bare window hosts the page under test, so a page gets the
// exact size a test asks for. The window owns the page through Qt's parent link. The fixture keeps
// just a guarded pointer, so a test may delete its page early.
class ShowcaseLayoutTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the sign-in below builds on it. The window is made
        // last, before any test builds a page.
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        window = std::make_unique<QWidget>();
        ViewUtil::setGlobalContext(window.get());
    }

    void TearDown() override
    {
        // The page goes while its window still exists. If the test already deleted it, the guarded
        // pointer is null and the delete does nothing.
        delete content;
        // Cleared before the window is destroyed, so ViewUtil is not left holding a dead widget.
        ViewUtil::setGlobalContext(nullptr);
        window.reset();
        ServiceFixture::TearDown();
    }

    // Puts a heap-made widget into the window at the given size and waits for its requests to
    // settle. It takes over ownership: the widget is deleted by the next show(), by TearDown or by
    // the test itself.
    void show(QWidget *widget, QSize size)
    {
        delete content;
        content = widget;
        // Changing the parent hides a widget, and from the second call on the window is already
        // visible. Hence the separate widget->show() below.
        widget->setParent(window.get());
        window->resize(size);
        widget->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        widget->show();
        settleRequests(300, 8000);
    }

    // Nine tags (long and short titles) under the editor's first ticked
    // category, read again by the editor.
    template <class TagService>
    void nineTags(ShowcaseEditorController *editor)
    {
        // An ASSERT in a helper leaves just the helper, not the test. The caller therefore waits
        // for the nine tags again itself.
        ASSERT_TRUE(waitFor([editor] { return !editor->isLoading() && !editor->catChoices().isEmpty(); }));
        // The first() below needs a ticked category, so one is ticked if the editor opened with
        // none.
        if (editor->catIds().isEmpty())
            editor->changeCategory(editor->catChoices().first().id);
        const qint64 cat = editor->catIds().first();
        // Tops up to nine rather than adding nine: with two tags there, i runs from 2 to 8 and
        // makes seven. Even numbers get the long title, odd ones the short, so the row has to wrap
        // boxes of mixed width.
        for (int i = int(editor->tagChoices().size()); i < 9; ++i) {
            const QString title = i % 2 ? QStringLiteral("标签%1").arg(i) : QStringLiteral("很长的二级分类%1").arg(i);
            // Stays empty until the reply arrives, which lets the wait tell "no answer yet" from
            // an ending that is not Done.
            std::optional<WriteEnding> made;
            TagService().create(cat, title, context(),
                                [&made](const Written<typename TagService::Tag> &w) { made = w.ending; });
            ASSERT_TRUE(waitFor([&made] { return made.has_value(); }));
            ASSERT_EQ(made, WriteEnding::Done) << title.toStdString();
        }
        // Ticked off and on: the tags of the category are read again.
        editor->changeCategory(cat);
        // The unticking has to finish before the category is ticked again, or the two changes
        // could overlap and the tags read might be the old ones.
        settleRequests(200);
        editor->changeCategory(cat);
        ASSERT_TRUE(waitFor([editor] { return editor->tagChoices().size() >= 9; }));
        settleRequests(200);
    }

    // Waits for the asynchronous list and returns it directly. A failed request comes back as an
    // empty list, so callers assert that it is not empty before taking first().
    QList<Combo> comboList()
    {
        auto list = call<QList<Combo>>([](QObject *ctx, auto done) {
            ComboService().getList(0, 0, 0, 100, std::nullopt, ctx, done);
        });
        return list.value.value_or(QList<Combo>());
    }

    // The portfolio counterpart of comboList(), with the same empty list on failure.
    QList<Portfolio> portfolioList()
    {
        auto list = call<QList<Portfolio>>([](QObject *ctx, auto done) {
            PortfolioService().getList(0, 0, 0, 100, ctx, done);
        });
        return list.value.value_or(QList<Portfolio>());
    }

    std::unique_ptr<QWidget> window;
    // Clears itself when the page is destroyed, whether by the test or along with the window.
    QPointer<QWidget> content;
};

// The row's label and the widget it labels.
QWidget *labelledRow(QWidget *form, const QString &label)
{
    // A row carries its label as a QObject pointer in the dynamic property "rowLabel". A widget
    // without the property yields a null pointer, which the cast passes on, so it is skipped. The
    // first match wins, and null means no row has that label.
    for (QWidget *w : form->findChildren<QWidget *>())
        if (auto *l = qobject_cast<QLabel *>(w->property("rowLabel").value<QObject *>()); l && l->text() == label)
            return w;
    return nullptr;
}

// A wrapping row is as tall as its lines: every tag of the row lies inside
// it and inside its card, at both window sizes, and the row after it starts
// below its last line.
TEST_F(ShowcaseLayoutTest, EveryTagOfTheWrappingRowIsInSight)
{
    const struct
    {
        const char *kind;
        QSize size;
    } cases[] = {{"combo", {1318, 720}}, {"combo", {1920, 1080}}, {"portfolio", {1318, 720}}, {"portfolio", {1920, 1080}}};
    // Tags made in the first round of a kind are still there when the second size opens a new
    // page, so they are made once per kind. Index 0 is the package, 1 the portfolio.
    bool tagsMade[2] = {false, false};
    for (const auto &c : cases) {
        const bool combo = QLatin1String(c.kind) == QLatin1String("combo");
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.size.width()));
        const QList<Combo> combos = comboList();
        const QList<Portfolio> portfolios = portfolioList();
        ASSERT_FALSE(combos.isEmpty() || portfolios.isEmpty());
        QWidget *editorPage = nullptr;
        ShowcaseEditorController *editor = nullptr;
        if (combo) {
            auto *page = new ComboPage(combos.first());
            // Both page controllers are used through their common editor base, so the checks below
            // are written once for the two kinds.
            editor = page->controller();
            editorPage = page;
        } else {
            auto *page = new PortfolioPage(portfolios.first());
            editor = page->controller();
            editorPage = page;
        }
        show(editorPage, c.size);
        if (!tagsMade[combo ? 0 : 1]) {
            if (combo)
                nineTags<ComboTagService>(editor);
            else
                nineTags<PortfolioTagService>(editor);
            tagsMade[combo ? 0 : 1] = true;
        }
        // Also covers the second size of a kind, where nineTags() is not called and the new page
        // has to load the tags itself.
        ASSERT_TRUE(waitFor([editor] { return editor->tagChoices().size() >= 9; }));
        settleRequests(200);
        QWidget *row = labelledRow(editorPage, QStringLiteral("二级分类"));
        ASSERT_NE(row, nullptr);
        // The boxes follow the controller's choices with a delay. Measuring before the counts
        // agree would judge a half-built row.
        ASSERT_TRUE(waitFor([row, editor] {
            return row->findChildren<QCheckBox *>().size() == editor->tagChoices().size();
        }));
        // Delivers the pending layout events, so the rectangles read below are the final ones.
        QApplication::processEvents();
        QWidget *card = row->parentWidget();
        const QList<QCheckBox *> boxes = row->findChildren<QCheckBox *>();
        int lines = 0;
        int lastTop = -1;
        for (const QCheckBox *box : boxes) {
            // The helpers answer with a text, empty when all is well, so a failed check prints
            // what was wrong.
            EXPECT_EQ(outside(box, row), "");
            EXPECT_EQ(outside(box, card), "");
            EXPECT_EQ(textCut(box), "");
            // A new line is counted when the top differs from that of the box before: tops 0, 0,
            // 30, 30 give two lines. This relies on the boxes coming in layout order. Starting
            // from -1 makes a first box at top 0 count.
            const int top = rectIn(box, row).top();
            if (top != lastTop)
                ++lines;
            lastTop = top;
        }
        if (c.size.width() == 1318) {
            EXPECT_GE(lines, 2) << "nine tags in 300 pixels or so wrap";
        }
        // The next row of the card starts under the tags.
        QList<const QWidget *> neighbours{row};
        // Direct children only, because widgets nested in a row naturally overlap that row. The
        // "rowLabel" property tells the rows from the card's other children.
        for (QWidget *w : card->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w != row && w->property("rowLabel").isValid())
                neighbours << w;
        EXPECT_EQ(overlapping(neighbours, card), "");
        // Deleted before the next round builds its page, so two editors are not alive side by
        // side.
        delete editorPage;
        content = nullptr;
    }
}

// Every row label of the editors' cards shows its whole text ("开启长按保存"
// is wider than the other labels).
TEST_F(ShowcaseLayoutTest, FormLabelsAreWhole)
{
    const QList<Portfolio> portfolios = portfolioList();
    ASSERT_FALSE(portfolios.isEmpty());
    auto *page = new PortfolioPage(portfolios.first());
    show(page, QSize(1318, 720));
    ASSERT_TRUE(waitFor([page] { return !page->controller()->isLoading(); }));
    settleRequests(200);
    QLabel *longest = nullptr;
    for (QWidget *w : page->findChildren<QWidget *>())
        if (auto *label = qobject_cast<QLabel *>(w->property("rowLabel").value<QObject *>())) {
            // Checked for each labelled row on the page, not just the longest one.
            EXPECT_EQ(textCut(label), "");
            if (label->text() == QStringLiteral("开启长按保存"))
                longest = label;
        }
    // Without this the test would pass on a page where no label was found at all.
    ASSERT_NE(longest, nullptr);
}

// The list share code stays inside the white circle: a square code is
// shrunk until its corners are inside, a round one keeps its size.
TEST(ShareCodeInCircle, ASquareCodeShrinksARoundOneKeepsItsSize)
{
    // Drawn 120 wide, a square reaches 60 times the root of 2, about 85, from its centre, beyond
    // the circle's radius of 70. Such a code therefore has to shrink.
    QImage square(240, 240, QImage::Format_ARGB32);
    square.fill(Qt::white);
    {
        QPainter p(&square);
        p.fillRect(QRect(0, 0, 50, 50), Qt::black); // a finder pattern in each corner
        p.fillRect(QRect(190, 0, 50, 50), Qt::black);
        p.fillRect(QRect(0, 190, 50, 50), Qt::black);
    }
    QImage round(240, 240, QImage::Format_ARGB32);
    // The transparent ground keeps the area around the disc out of the dark count.
    round.fill(Qt::transparent);
    {
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        // The disc is 228 of 240 wide, so at a face of 120 it measures 114.
        p.drawEllipse(QRectF(6, 6, 228, 228));
    }
    const auto darkOutsideCircle = [](const QImage &face, qreal radius) {
        int dark = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                // Measured from the pixel's centre: on a face of 120 the corner pixel (0, 0) lies
                // at (-59.5, -59.5), about 84 from the middle.
                const QPointF at(x + 0.5 - face.width() / 2.0, y + 0.5 - face.height() / 2.0);
                const QRgb px = face.pixel(x, y);
                // A fully transparent pixel has colour value 0 and would pass for black, hence the
                // alpha test.
                if (std::hypot(at.x(), at.y()) > radius && qAlpha(px) > 0 && qGray(px) < 128)
                    ++dark;
            }
        return dark;
    };
    const auto darkWidth = [](const QImage &face) {
        // These starting values make a face without dark pixels come out negative (-1 - 120 + 1 =
        // -120), so a blank result fails the width checks instead of passing them.
        int left = face.width(), right = -1;
        for (int x = 0; x < face.width(); ++x)
            for (int y = 0; y < face.height(); ++y)
                if (qAlpha(face.pixel(x, y)) > 0 && qGray(face.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    const QImage squareFace = ComboShareDialogs::codeInCircle(square, 120, 140);
    ASSERT_EQ(squareFace.size(), QSize(120, 120));
    EXPECT_EQ(darkOutsideCircle(squareFace, 70), 0) << "the corners stay inside the 140 circle";
    // The largest square inside a circle of 140 has a side of about 99, so 80 leaves room for a
    // margin but catches a code shrunk far too much.
    EXPECT_GT(darkWidth(squareFace), 80) << "shrunk no more than it must";
    const QImage roundFace = ComboShareDialogs::codeInCircle(round, 120, 140);
    // Two pixels below the expected 114, for the soft edge. A disc shrunk like the square would be
    // about 94 wide.
    EXPECT_GE(darkWidth(roundFace), 112) << "a round code keeps its 120";
}

// The upload dialog of a package and of a portfolio shows the first file's
// picture in its illustration.
TEST_F(ShowcaseLayoutTest, UploadDialogShowsTheFirstFilesPicture)
{
    QTemporaryDir dir;
    QStringList files;
    // Green first, red second: the colour alone tells which file the dialog is showing.
    for (const QColor &colour : {QColor(0, 160, 60), QColor(200, 30, 30)}) {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(colour);
        // The list grows with each pass, so the names are UP_0.jpg and UP_1.jpg.
        const QString path = dir.path() + QStringLiteral("/UP_%1.jpg").arg(files.size());
        ASSERT_TRUE(image.save(path));
        files << path;
    }
    const QList<Combo> combos = comboList();
    const QList<Portfolio> portfolios = portfolioList();
    ASSERT_FALSE(combos.isEmpty() || portfolios.isEmpty());
    for (const bool combo : {true, false}) {
        SCOPED_TRACE(combo ? "package" : "portfolio");
        auto *host = new QWidget;
        show(host, QSize(1318, 720));
        if (combo)
            ComboUploadingDialog::open(host, combos.first(), files);
        else
            ComboUploadingDialog::open(host, portfolios.first(), files);
        // Searched from the window down, so the dialog is found wherever in the window's tree it
        // was attached.
        auto *dialog = window->findChild<ComboUploadingDialog *>();
        ASSERT_NE(dialog, nullptr);
        auto *first = dialog->findChild<QLabel *>(QStringLiteral("uploadFirstPicture"));
        ASSERT_NE(first, nullptr);
        // The middle of the front photo takes the first file's green.
        const auto middle = [first] {
            const QImage shown = first->pixmap().toImage();
            // A picture not yet loaded gives an invalid colour, which the wait below takes as "not
            // yet". Reading a pixel of a null image would be out of range.
            if (shown.isNull())
                return QColor();
            return QColor(shown.pixel(shown.width() / 2, shown.height() / 2));
        };
        ASSERT_TRUE(waitFor([&] {
            const QColor c = middle();
            // The first file's (0, 160, 60) passes both limits and the second's (200, 30, 30)
            // fails both. The slack absorbs JPEG and scaling losses.
            return c.isValid() && c.green() > 120 && c.red() < 60;
        })) << "the first file's picture never showed";
        EXPECT_EQ(outside(first, dialog), "");
        delete host;
        content = nullptr;
        settleRequests(100);
    }
}

// The viewer's details show a landscape photo as a landscape picture.
TEST_F(ShowcaseLayoutTest, DetailsPictureKeepsThePhotosProportions)
{
    ShowcaseGalleryArgs args;
    // Tries the owner ids 1 to 39 and stops at the first one that has a clearly landscape photo.
    for (qint64 id = 1; id < 40 && args.photos.isEmpty(); ++id) {
        auto photos = call<QList<PhotoPort>>([id](QObject *c, auto done) { PhotoPortService().getList(id, 0, 50, c, done); });
        for (const PhotoPort &photo : photos.value.value_or(QList<PhotoPort>())) {
            const QSize size = ShowcaseGalleryPage::sizeOf(photo.url);
            // Wider than 5:4, so 400 high needs more than 500 wide. A nearly square photo could
            // not show whether the proportions were kept.
            if (size.width() > size.height() * 5 / 4) {
                args.ownerId = id;
                args.photos << photo;
                break;
            }
        }
    }
    ASSERT_FALSE(args.photos.isEmpty()) << "no landscape photo seeded";
    // Has to agree with the single photo put into the list.
    args.total = 1;
    const QSize own = ShowcaseGalleryPage::sizeOf(args.photos.first().url);
    auto *viewer = new ShowcaseGalleryPage(args);
    show(viewer, QSize(1318, 720));
    viewer->toggleDetails();
    auto *picture = viewer->findChild<QLabel *>(QStringLiteral("galleryDetailPicture"));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(waitFor([picture] { return !picture->pixmap().isNull(); })) << "the details picture never came";
    // A floating-point size, so the ratio below is not cut to a whole number by integer division.
    const QSizeF shown = picture->pixmap().deviceIndependentSize();
    EXPECT_GT(shown.width(), shown.height());
    // The tolerance allows for sides rounded to whole pixels: 600 x 400 shown as 200 x 133 gives
    // 1.504 instead of 1.5.
    EXPECT_NEAR(shown.width() / shown.height(), qreal(own.width()) / own.height(), 0.05);
}


// The add cell says what it adds, whole inside the cell: the package's
// "点击添加图片", the portfolio's "点击添加照片".
TEST_F(ShowcaseLayoutTest, TheAddCellNamesWhatItAdds)
{
    const QList<Combo> combos = comboList();
    const QList<Portfolio> portfolios = portfolioList();
    ASSERT_FALSE(combos.isEmpty() || portfolios.isEmpty());
    const struct
    {
        bool combo;
        const char *grid;
        QString text;
    } cases[] = {{true, "comboPhotoGrid", QStringLiteral("点击添加图片")},
                 {false, "portfolioPhotoGrid", QStringLiteral("点击添加照片")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grid);
        // The casts give the two branches of the conditional one common type, as the page classes
        // differ.
        QWidget *editorPage = c.combo ? static_cast<QWidget *>(new ComboPage(combos.first()))
                                      : static_cast<QWidget *>(new PortfolioPage(portfolios.first()));
        show(editorPage, QSize(1318, 720));
        auto *grid = editorPage->findChild<QListView *>(QLatin1String(c.grid));
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(waitFor([grid] { return grid->model()->rowCount() > 0; }));
        // The add cell is row 0 of the grid's model, ahead of the photos.
        const QModelIndex add = grid->model()->index(0, 0);
        EXPECT_EQ(add.data().toString(), c.text);
        // visualRect() answers in viewport coordinates, so the cell is compared with the
        // viewport's rectangle and not the grid's.
        const QRect cell = grid->visualRect(add);
        ASSERT_TRUE(cell.isValid());
        // Measures the words on one line in the theme's size 12 font. The check holds for the
        // drawn cell as long as that is the font it is painted with.
        EXPECT_LE(QFontMetrics(Theme::font(12)).horizontalAdvance(c.text), cell.width()) << "the words fit the cell";
        EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << "the cell is in sight";
        delete editorPage;
        content = nullptr;
    }
}

} // namespace
