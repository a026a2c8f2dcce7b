// A form built anew while loading signs cover it: when the signs close, the
// keyboard is back in the box the person was typing in (its new twin), and
// never left with a dialog that has closed.
#include "page_fixture.h"

#include "widget/dialog_handle.h"
#include "widget/loading_dialog.h"
#include "widget/rebuild_keeper.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace vantrel {
namespace {

using test::PageFixture;

class RebuildKeeperTest : public PageFixture
{
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        area = new QScrollArea(page.get());
        area->setGeometry(0, 0, 600, 400);
        area->setWidgetResizable(true);
        area->setWidget(new QWidget);
        new QVBoxLayout(area->widget());
        area->show();
        form = buildForm();
        settle();
    }

    QWidget *buildForm()
    {
        auto *built = new QWidget;
        auto *column = new QVBoxLayout(built);
        for (int i = 0; i < 12; ++i) {
            auto *box = new QLineEdit(built);
            box->setObjectName(QStringLiteral("field%1").arg(i));
            box->setFixedHeight(60);
            column->addWidget(box);
        }
        area->widget()->layout()->addWidget(built);
        return built;
    }

    // As the pages do: the old form goes on the next turn, the new one
    // takes its place at once.
    void rebuild(bool keep)
    {
        std::optional<RebuildKeeper> keeper;
        if (keep)
            keeper.emplace(area, QList<QWidget *>{form}, page.get());
        form->hide();
        form->deleteLater();
        form = buildForm();
        if (keeper)
            keeper->restore(area, {form});
    }

    QLineEdit *box() const { return form->findChild<QLineEdit *>(QStringLiteral("field9")); }

    static DialogHandle openLoading(QWidget *over) { return ViewUtil::showMyDialog(over, new LoadingDialog); }

    QScrollArea *area = nullptr;
    QPointer<QWidget> form;
};

TEST_F(RebuildKeeperTest, TheFocusComesBackToTheRebuiltBoxWhenTheLoadingSignsClose)
{
    const struct
    {
        const char *name;
        // A first sign opened while nothing had the focus; the box took it
        // under that sign (a Tab from it), then the second sign opened.
        bool signBefore;
        bool lowerClosesFirst;
    } cases[] = {
        {"one loading sign", false, false},
        {"two signs, the one over the box closes first", true, false},
        {"two signs, the one below closes first", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        const DialogHandle before = c.signBefore ? openLoading(page.get()) : DialogHandle{};
        box()->setFocus();
        box()->setCursorPosition(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box(); }));
        const DialogHandle over = openLoading(page.get());
        ASSERT_NE(QApplication::focusWidget(), box()) << "the loading sign holds the keyboard";

        rebuild(true);
        settle();
        QPointer<QLineEdit> rebuilt = box();
        if (before)
            (c.lowerClosesFirst ? before : over).close();
        (c.lowerClosesFirst || !before ? over : before).close();
        settle();

        ASSERT_EQ(host->count(), 0);
        EXPECT_EQ(QApplication::focusWidget(), rebuilt.data());
        if (rebuilt)
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        EXPECT_EQ(rebuilt ? rebuilt->text() : QString(), QStringLiteral("ab"));
        rebuild(false);
        settle();
    }
}

// A form built anew without a keeper under a loading sign: the box the sign
// would give the keyboard back to has gone, so the page takes it.
TEST_F(RebuildKeeperTest, ALostBoxLeavesTheKeyboardWithThePageNotTheClosedSign)
{
    box()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box(); }));
    const DialogHandle sign = openLoading(page.get());
    QPointer<QWidget> dialog = sign.dialog();
    ASSERT_TRUE(dialog);
    rebuild(false);
    sign.close();
    EXPECT_EQ(QApplication::focusWidget(), page.get());
    settle();
    EXPECT_EQ(QApplication::focusWidget(), page.get());
}

} // namespace
} // namespace vantrel
