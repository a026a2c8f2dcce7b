// The login page and its dialogs rendered offscreen to PNG files under the
// build folder (test-output/login), to be looked at; the checks here only
// make sure each shot shows what it is meant to.
#include "login_fixture.h"

#include "page/login/agreement_dialog.h"
#include "page/login/select_photog_account_dialog.h"
#include "widget/dialog_panel.h"

#include "fault.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

namespace vantrel::standin {

namespace {

class LoginScreensTest : public LoginFixture
{
protected:
    // Callers bring the window into the state they want before this, since it grabs whatever is on
    // screen once things have settled. The image returned is the one written to disk, so a test
    // can check it without reading the file back. A second shot under the same name replaces the
    // first.
    QImage shot(const QString &name)
    {
        settle(10);
        QTest::qWait(400); // animations (tab bar, dialog placement) come to rest
        const QString dir = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/login");
        // QImage::save() does not create folders, so the path has to exist first. mkpath() makes
        // missing parents too and also succeeds when the folder is already there.
        QDir().mkpath(dir);
        const QImage image = window()->grab().toImage();
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
};

TEST_F(LoginScreensTest, LoginPageAtBothWindowSizes)
{
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        window()->resize(size);
        openLoginPage();
        typeNumber(QStringLiteral("13800000000"));
        const QImage image =
            shot(QStringLiteral("login_page_%1x%2").arg(size.width()).arg(size.height()));
        // grab() works in device pixels, so this equality holds at a device pixel ratio of 1. The
        // form checks below assume the window really took the size asked for.
        ASSERT_EQ(image.size(), size);
        // The form is centred in the right half.
        const QRect form(this->form()->mapTo(window(), QPoint(0, 0)), this->form()->size());
        EXPECT_EQ(form.width(), 320);
        // The middle of the right half lies at three quarters of the width: 988 for 1318 (988.5
        // cut by integer division) and 1440 for 1920. The tolerance of 2 takes up this rounding
        // and that of QRect::center().
        EXPECT_NEAR(form.center().x(), size.width() * 3 / 4, 2);
        EXPECT_NEAR(form.center().y(), size.height() / 2, 2);
    }
}

TEST_F(LoginScreensTest, StaffTabWithCountdownAndTickedAgreement)
{
    openLoginPage();
    chooseLoginType(LoginController::staffAccount);
    tickAgreement();
    typeNumber(QStringLiteral("13900000000"));
    clickCodeButton();
    // Without a running countdown the shot would show the wrong state, so the test stops here
    // instead of writing a misleading picture.
    ASSERT_TRUE(controller()->isCountingDown());
    shot(QStringLiteral("login_page_staff_counting"));
}

// The code's answer lost: the countdown runs and the page says a code may
// have been sent.
TEST_F(LoginScreensTest, CodeWhoseAnswerWasLost)
{
    // The fault has to be in place before the code button is clicked, as it acts on the answer to
    // that request.
    faults().add(QStringLiteral("/login/code/get"), Fault::afterApplying(Fault::closeConnection()));
    openLoginPage();
    tickAgreement();
    typeNumber(QStringLiteral("13800000000"));
    clickCodeButton();
    ASSERT_TRUE(controller()->isCountingDown());
    ASSERT_FALSE(infoBars().isEmpty());
    shot(QStringLiteral("login_page_code_answer_lost"));
}

TEST_F(LoginScreensTest, StudioChoiceAndAgreementDialogs)
{
    openLoginPage();
    QList<PhotogSimple> studios;
    const QStringList names{QStringLiteral("Vantrel 演示影楼"), QStringLiteral("光影纪·儿童摄影工作室（城南旗舰店，名字很长很长很长）"),
                            QStringLiteral("无号码影楼")};
    const QStringList numbers{QStringLiteral("13800000000"), QStringLiteral("13712345678"), QString()};
    for (int i = 0; i < names.size(); ++i) {
        PhotogSimple studio;
        studio.id = 100 + i;
        studio.nickname = names[i];
        // The third studio keeps mobileNum unset instead of holding an empty text. Its row is
        // expected to show an empty label further down.
        if (!numbers[i].isEmpty())
            studio.mobileNum = numbers[i];
        studios.append(studio);
    }
    // The choice is ignored because the dialog is only photographed here, never answered.
    SelectPhotogAccountDialog::open(page(), studios, [](std::optional<PhotogSimple>) {});
    shot(QStringLiteral("studio_choice_dialog"));
    // The cast gives nullptr when the top dialog is of another type, and the assertion then stops
    // the test before the pointer is used.
    auto *dialog = qobject_cast<SelectPhotogAccountDialog *>(topDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->panel()->width(), 400);
    EXPECT_LE(dialog->panel()->height(), 500);
    EXPECT_EQ(dialog->rows()[0]->findChild<QLabel *>(QStringLiteral("studioMobile"))->text(),
              QStringLiteral("138****0000"));
    EXPECT_EQ(dialog->rows()[2]->findChild<QLabel *>(QStringLiteral("studioMobile"))->text(), QString());
    // The first dialog has to go before the next one opens, or it could still be seen in the
    // second shot.
    host()->closeAll();
    settle();

    AgreementDialog::open(page(), controller(), [] {});
    shot(QStringLiteral("agreement_dialog"));
    auto *agreement = qobject_cast<AgreementDialog *>(topDialog());
    ASSERT_NE(agreement, nullptr);
    EXPECT_LE(agreement->panel()->width(), 340);
    EXPECT_LE(agreement->panel()->height(), 300);
}

} // namespace

} // namespace vantrel::standin
