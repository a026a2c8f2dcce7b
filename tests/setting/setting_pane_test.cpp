// The settings pane of a project page against the in-process stand-in: the
// tab strip and the page's entries moving together, the locks after the
// customer has submitted, the watermark switch and file size rule, the tag
// dialog and typing that keeps its box.

#include "project/project_page_fixture.h"

#include "controller/setting/project_setting_controller.h"
#include "model/json.h"
#include "widget/toggle_switch.h"
#include "page/project/project_title_bar.h"
#include "page/setting/base_setting.h"
#include "page/setting/photos_pack_dialog.h"
#include "page/setting/remark_setting.h"
#include "page/setting/rights_setting.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_pane.h"
#include "page/setting/setting_tab_bar.h"
#include "page/setting/tag_input.h"
#include "platform/platform_services.h"
#include "support/fake_file_dialogs.h"
#include "support/stop_waiting.h"
#include "utils/common_util.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/loading_dialog.h"
#include "widget/pane/my_navigation_pane.h"
#include "widget/message_dialog.h"
#include "widget/number_box/my_num_text_box.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

namespace {

// Types the text character by character, as the keyboard would (also the
// characters QTest's key tables lack).
void settingType(QWidget *target, const QString &text)
{
    // The key code is Qt::Key_unknown, so a box can only go by the event's text. sendEvent
    // delivers synchronously and straight to the target, whether it has focus or not, so a test
    // may read the box right after this returns. The loop runs over UTF-16 units, and an empty
    // text sends no event.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Fixture for tests that open a project page on its settings. It adds ways to reach a tab, change
// a project's row behind the page, answer message dialogs and replace the file dialogs. The last
// of these swaps process-wide state, which TearDown has to put back.
class SettingPaneTest : public ProjectPageFixture
{
protected:
    // The previous services go back in before the fake set is destroyed, so the shared pointer
    // does not refer to a freed object in between. In tests that did not call useFileDialogs,
    // _services is null and nothing is swapped.
    void TearDown() override
    {
        if (_services) {
            PlatformServices::setShared(_previousServices);
            _services.reset();
        }
        ProjectPageFixture::TearDown();
    }

    // The page of the project showing the settings entry of the tab.
    SettingPane *openSettings(const Project &project, int tab = 0)
    {
        // The tab is turned into a page position by adding it to the first settings position,
        // which depends on the project's kind: a standard project starts its settings at 3, so tab
        // 2 is position 5. The result is null if the page shows something other than a
        // SettingPane, so callers assert it before use.
        ProjectPage *page = openPage(project);
        page->controller()->changeIndex(ProjectDetailController::firstSettingsPosition(project) + tab);
        settle();
        return qobject_cast<SettingPane *>(page->content());
    }

    void setStatus(qint64 id, int status)
    {
        standIn().database().exec(QStringLiteral("UPDATE projects SET status = ? WHERE id = ?"), {status, id});
    }

    // Null when the tab's section is not a T, so asserting the result also checks that the tab
    // leads to the expected section. Events are processed before the section is read, to let work
    // queued by the switch finish.
    template <typename T>
    static T *showTab(SettingPane *pane, int tab)
    {
        pane->chooseTab(tab);
        QApplication::processEvents();
        return qobject_cast<T *>(pane->currentSection());
    }

    // Clicks one of the two buttons of a message dialog. A null dialog fails the assertion, but
    // ASSERT_TRUE returns from this helper only: the calling test carries on with the dialog
    // unanswered.
    static void pressDialog(QWidget *dialog, bool confirm)
    {
        // findChild looks at descendants and not at the widget itself, so a frame holding a
        // MessageDialog is found here, and a dialog that is itself a MessageDialog needs the cast
        // below.
        auto *message = dialog ? dialog->findChild<MessageDialog *>() : nullptr;
        if (!message)
            message = qobject_cast<MessageDialog *>(dialog);
        ASSERT_TRUE(message);
        (confirm ? message->confirmButton() : message->cancelButton())->click();
        QApplication::processEvents();
    }

    // Puts a service set whose file dialogs are fake in place of the shared one. Call it at most
    // once in a test: a second call would replace the set that is still shared and then remember
    // it as the previous one.
    FakeFileDialogs *useFileDialogs()
    {
        _services = std::make_unique<PlatformServices>();
        auto dialogs = std::make_unique<FakeFileDialogs>();
        // The raw pointer is taken before ownership moves into _services. It stays usable until
        // TearDown resets that set, so the test must not delete it.
        FakeFileDialogs *fake = dialogs.get();
        _services->registerFileDialogs(std::move(dialogs));
        _previousServices = PlatformServices::shared();
        PlatformServices::setShared(_services.get());
        return fake;
    }

    // A PNG padded to exactly `bytes` (a trailing chunk no decoder needs).
    QString pngOfSize(const QString &name, qint64 bytes)
    {
        // A small half-transparent picture: its encoded form has to be no longer than the size
        // asked for, since the padding below can add bytes but not take them away.
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(QColor(255, 255, 255, 180));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The zeros go after the finished PNG data, so the picture still decodes while the file
        // has exactly the wanted length. If the encoding takes 150 bytes, a request for 200000
        // appends 199850.
        data.append(QByteArray(bytes - data.size(), '\0'));
        const QString path = _files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile is closed by its destructor on return, which flushes what is buffered. The
        // file therefore has its full size on disk before the caller hands the path on.
        file.write(data);
        return path;
    }

    static void shot(SettingPane *pane, const QString &name)
    {
        // The whole window is pictured at a fixed size, so shots from different tests can be
        // compared. The new size stays after the call and applies to whatever the test does next.
        QWidget *page = pane->window();
        page->resize(1318, 720);
        QApplication::processEvents();
        saveShot(page, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/setting/") + name + QStringLiteral(".png"));
    }

    // Removed with its contents when the fixture is destroyed. GoogleTest builds a new fixture for
    // each test, so file names need to be unique within one test only.
    QTemporaryDir _files;

private:
    // Null unless useFileDialogs has run; TearDown uses that to tell whether there is anything to
    // restore.
    std::unique_ptr<PlatformServices> _services;
    // Not owned, and meaningful only while _services is set.
    PlatformServices *_previousServices = nullptr;
};

TEST(SettingTagInput, NameAndCountRules)
{
    struct Case
    {
        const char *typed;
        const char *kept;      // what the box keeps as typed
        const char *confirmed; // what "确定" hands on ("" refuses)
    };
    // Commas and leading blanks go first, then the text is cut to four characters; confirming also
    // trims the end. For "ab  cd" the cut leaves "ab" and two blanks, which confirm as "ab". The
    // last row holds characters of two UTF-16 units each: five of them are ten units, and the four
    // kept are eight, so the limit counts whole characters and splits none.
    const Case cases[] = {
        {"精修", "精修", "精修"},
        // The box keeps what "确定" keeps: never more than four characters.
        {"六个字的标签", "六个字的", "六个字的"},
        {"a,b", "ab", "ab"},
        {",,,", "", ""},
        {"   ", "", ""},
        {"  放大  ", "放大  ", "放大"},
        {"ab cdef", "ab c", "ab c"},
        {"ab  cd", "ab  ", "ab"},
        {"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604", "\U0001F600\U0001F601\U0001F602\U0001F603",
         "\U0001F600\U0001F601\U0001F602\U0001F603"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TagInput::typedName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(TagInput::confirmedName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.confirmed)) << c.typed;
    }
    // Text that is empty or no number counts as 0, the same as a typed "0", and leading zeros do
    // not matter: "00012" is 12.
    const QPair<const char *, qint64> counts[] = {{"", 0}, {"0", 0}, {"3", 3}, {"00012", 12}, {"99999", 99999}, {"x", 0}};
    for (const auto &[text, count] : counts)
        EXPECT_EQ(TagInput::countOf(QString::fromUtf8(text)), count) << text;
}

TEST_F(SettingPaneTest, TagDialogConfirmsOnceAndRefusesABlankName)
{
    // Collects every call of the callback, so its size at the end shows both that the refused
    // attempt reported nothing and that the accepted one reported once.
    QList<QPair<QString, qint64>> answers;
    const DialogHandle handle = TagInput::open(window.get(), [&](const QString &name, qint64 count) {
        answers.append({name, count});
    });
    auto *input = handle.dialog() ? handle.dialog()->findChild<TagInput *>() : nullptr;
    ASSERT_TRUE(input);
    settingType(input->nameBox(), QStringLiteral("  "));
    EXPECT_FALSE(input->confirm());
    EXPECT_TRUE(handle.isOpen()) << "a blank name keeps the dialog";

    input->nameBox()->clear();
    // Six characters go in. The comma is dropped, which leaves five, and the limit of four then
    // drops the last one.
    settingType(input->nameBox(), QStringLiteral("婚,纱精修套"));
    EXPECT_EQ(input->nameBox()->text(), QStringLiteral("婚纱精修")) << "\",\" and the fifth character are dropped as typed";
    EXPECT_FALSE(input->hint()->isVisibleTo(input));
    settingType(input->countBox(), QStringLiteral("3x"));
    EXPECT_EQ(input->countBox()->text(), QStringLiteral("3"));
    EXPECT_TRUE(input->hint()->isVisibleTo(input));
    // The hint is rich text with the count inside a coloured element. Looking for ">3<" matches
    // the number between two tags, so a 3 that happens to be part of the colour's name would not
    // pass for it.
    EXPECT_TRUE(input->hint()->text().contains(Theme::accent().name()));
    EXPECT_TRUE(input->hint()->text().contains(QStringLiteral(">3<")));
    // Goes through the button rather than confirm(), so the button's connection is covered as
    // well.
    input->findChild<QPushButton *>(QStringLiteral("tagConfirm"))->click();
    QApplication::processEvents();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].first, QStringLiteral("婚纱精修"));
    EXPECT_EQ(answers[0].second, 3);
    EXPECT_FALSE(handle.isOpen());
}

// The count hint has its room from the start: "确定" stands where it stood
// before the hint appeared (a click aimed at it lands on it), and the panel
// ends at the button's margin, with no empty band under it.
TEST_F(SettingPaneTest, TagDialogButtonStaysPutWhenTheHintAppears)
{
    // The callback is left empty because this test does not confirm the dialog.
    const DialogHandle handle = TagInput::open(window.get(), {});
    QWidget *dialog = handle.dialog();
    auto *input = dialog ? dialog->findChild<TagInput *>() : nullptr;
    ASSERT_TRUE(input);
    auto *ok = input->findChild<QPushButton *>(QStringLiteral("tagConfirm"));
    ASSERT_TRUE(ok);
    // The place is measured in the window's coordinates, so a shift of the whole panel counts as
    // well as a shift inside it. Events are processed first to let a pending layout take effect.
    const auto placeOf = [&] {
        QApplication::processEvents();
        return QRect(ok->mapTo(window.get(), QPoint()), ok->size());
    };
    const QRect before = placeOf();
    settingType(input->countBox(), QStringLiteral("12"));
    ASSERT_TRUE(input->hint()->isVisible());
    EXPECT_EQ(placeOf(), before) << "the button moved when the hint appeared";
    // QRect::bottom() is the last row inside the rectangle, so the check after this one lets the
    // hint touch the button's first row at most.
    const QRect hint(input->hint()->mapTo(window.get(), QPoint()), input->hint()->size());
    EXPECT_LE(hint.bottom(), before.top()) << "the hint lies over the button";
    input->countBox()->clear();
    settingType(input->countBox(), QString());
    EXPECT_EQ(placeOf(), before);
    auto *frame = qobject_cast<CommonDialog *>(dialog);
    ASSERT_TRUE(frame);
    QWidget *panel = frame->panel();
    // Counts the blank rows between button and panel end. The mapped point lies one past the
    // panel's last row, while before.bottom() is the button's last row, hence the extra 1. With
    // the panel ending at 400 and the button's last row at 375, there are 24 blank rows, which
    // still passes.
    const int under = panel->mapTo(window.get(), QPoint(0, panel->height())).y() - before.bottom() - 1;
    EXPECT_LE(under, 24) << "an empty band under the button";
}

TEST_F(SettingPaneTest, TabsAndPageEntriesMoveTogether)
{
    struct Case
    {
        const char *name;
        Kind kind;
        int tab;
        int index;
        QString label;
    };
    // The index is the tab plus the kind's first settings position: 3 + 2 for standard, 2 + 2 for
    // fast, 4 + 4 for trailer. The same tab number can mean another section, as tab 2 does for
    // standard and fast, so the label is checked too.
    const Case cases[] = {
        {"standard", Kind::standard, 2, 5, QStringLiteral("标签备注")},
        {"fast", Kind::fast, 2, 4, QStringLiteral("安全设置")},
        {"trailer", Kind::trailer, 4, 8, QStringLiteral("背景音乐")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = makeProject(c.kind);
        SettingPane *pane = openSettings(project, 0);
        ASSERT_TRUE(pane);
        ProjectDetailController *detail = controllerOf(project.id);
        pane->chooseTab(c.tab);
        EXPECT_EQ(detail->index(), c.index);
        // Compares pointers: a pane rebuilt on a tab change would look right but lose what its
        // sections hold.
        EXPECT_EQ(router->currentPage()->findChild<SettingPane *>(), pane) << "the same pane stays";
        EXPECT_EQ(pane->tabBar()->current(), c.tab);
        EXPECT_EQ(pane->tabBar()->labels().value(c.tab), c.label);
        EXPECT_EQ(pane->tabBar()->width(), c.kind == Kind::fast ? 400 : 500);

        // The navigation pane's entry moves the tabs back, on the one controller.
        ProjectSettingController *settings = pane->controller();
        // The opposite direction: here the page's position changes and the tab strip has to
        // follow. Position first + 1 must come out as tab 1 for each kind.
        detail->changeIndex(ProjectDetailController::firstSettingsPosition(project) + 1);
        QApplication::processEvents();
        EXPECT_EQ(settings->settingTab(), 1);
        EXPECT_EQ(pane->tabBar()->current(), 1);
        // The lookup by project id must still give the controller the pane started with; a second
        // one would split the edits between two states.
        EXPECT_EQ(ProjectSettingController::find(project.id), settings);
        // The page is closed before the next round, so that each kind starts with a page of its
        // own.
        closePage();
    }
}

TEST_F(SettingPaneTest, EditsSurviveAPhotoEntryAndTypingKeepsTheBox)
{
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 0);
    ASSERT_TRUE(pane);
    auto *basic = qobject_cast<BaseSetting *>(pane->currentSection());
    ASSERT_TRUE(basic);
    // The line edit is kept as a pointer for the whole first half, because its identity is part of
    // what is tested: replacing it during a refresh would lose focus and cursor in the middle of
    // typing.
    QLineEdit *box = basic->basicBox()->edit();
    box->setFocus();
    box->clear();
    // Clearing the box has not brought up the save button yet; it must show once digits are typed.
    EXPECT_FALSE(pane->saveButton()->isVisibleTo(pane));
    settingType(box, QStringLiteral("1a2"));
    EXPECT_EQ(box->text(), QStringLiteral("12")) << "digits only";
    EXPECT_TRUE(box->hasFocus()) << "the box is updated in place";
    EXPECT_EQ(basic->basicBox()->edit(), box);
    EXPECT_EQ(pane->controller()->state().basicServiceNum, QStringLiteral("12"));
    EXPECT_TRUE(pane->saveButton()->isVisibleTo(pane));
    EXPECT_TRUE(controllerOf(project.id)->isSettingChanged());
    // Once changed, each kept keystroke refreshes the sections once.
    int refreshes = 0;
    // Connected only after the first edit, so the switch from unchanged to changed is not counted.
    // The lambda refers to a local and has no context object, so it is disconnected explicitly
    // before that local goes out of scope.
    const QMetaObject::Connection counting = QObject::connect(
        pane->controller(), &SettingStateController::stateChanged, [&refreshes] { ++refreshes; });
    settingType(box, QStringLiteral("34"));
    QObject::disconnect(counting);
    // Two digits give two signals. A higher number would mean that a box being refreshed writes
    // its text back as another edit.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(pane->controller()->state().basicServiceNum, QStringLiteral("1234"));

    // To "全部底片" and back to "安全设置": the controller and the edit stay.
    ProjectSettingController *settings = pane->controller();
    // Position 0 is a photo entry, so the settings pane leaves the page's content here. The old
    // pane and box pointers must not be used from this point on; the controller is the object that
    // has to last.
    controllerOf(project.id)->changeIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(ProjectSettingController::find(project.id), settings);
    controllerOf(project.id)->changeIndex(ProjectDetailController::firstSettingsPosition(project) + 3);
    QApplication::processEvents();
    // Looked up afresh, since the page may have built a new pane. It has to attach to the existing
    // controller and show its unsaved state, not load the stored settings over it.
    auto *again = qobject_cast<SettingPane *>(router->currentPage()->findChild<SettingPane *>());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->controller(), settings);
    EXPECT_EQ(settings->state().basicServiceNum, QStringLiteral("1234"));
    EXPECT_EQ(again->tabBar()->current(), 3);
    EXPECT_TRUE(again->saveButton()->isVisibleTo(again));

    closePage();
    EXPECT_FALSE(ProjectSettingController::find(project.id)) << "the page takes the controller with it";
}

// A save of the free count whose answer is lost after the backend stored it:
// under "close applied" the fresh record shows it holds what was sent; under
// "lost" and 停止等待, once the save has ended. Either way the page then shows
// what the backend holds: the badge with the new count, the box with it, and
// no "设置尚未保存".
TEST_F(SettingPaneTest, TheFreeCountBadgeShowsTheStoredValueAfterALostSave)
{
    using namespace std::chrono_literals;
    const Project made = makeProject(Kind::standard);
    {
        // The settings are one JSON text in the project's row. It is read, changed in one key and
        // written back, so the other settings keep the values the project was made with.
        QSqlQuery row = standIn().database().exec(QStringLiteral("SELECT settings FROM projects WHERE id = ?"), {made.id});
        ASSERT_TRUE(row.next());
        Json settings = Json::parse(row.value(0).toString().toStdString());
        settings["basicServiceNum"] = 30;
        standIn().database().exec(QStringLiteral("UPDATE projects SET settings = ? WHERE id = ?"),
                                  {QString::fromStdString(settings.dump()), made.id});
    }
    // The page is opened from a copy that also says 30, so record and backend agree at the start
    // and the first badge is not the result of a correction.
    Project project = made;
    project.basicServiceNum = 30;
    SettingPane *pane = openSettings(project, 0);
    ASSERT_TRUE(pane);
    // Grants every permission asked for, so the save is not held back by the account's rights.
    pane->controller()->setPermissionTest([](PermissionKey) { return true; });
    auto *page = qobject_cast<ProjectPage *>(router->currentPage());
    ASSERT_TRUE(page);
    // Collects the visible badges that carry the free count. Comparing the whole list catches a
    // missing badge and a doubled one, not just a wrong number.
    const auto badges = [&] {
        QStringList shown;
        for (auto *label : page->pane()->findChildren<QLabel *>(QStringLiteral("entryBadge")))
            if (label->isVisibleTo(page) && label->text().startsWith(QStringLiteral("免费可选")))
                shown << label->text();
        return shown;
    };
    // Chips are searched for on every call, since the navigation pane may rebuild its entries
    // between two polls.
    const auto unsavedShown = [&] {
        for (QWidget *chip : page->pane()->findChildren<QWidget *>(QStringLiteral("unsavedChip")))
            if (chip->isVisibleTo(page))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return badges() == QStringList{QStringLiteral("免费可选30张")}; }));
    struct Row
    {
        const char *name;
        Fault fault;
        bool stop;
        QString count;
    };
    // In both rows the backend stores the new count first and only the answer fails: the
    // connection is cut in one, and nothing comes back in the other. The counts differ from each
    // other and from 30, so a value left from an earlier step cannot pass.
    const Row rows[] = {{"close applied", Fault::afterApplying(Fault::closeConnection()), false, QStringLiteral("25")},
                        {"lost, then 停止等待", Fault::afterApplying(Fault::silence()), true, QStringLiteral("26")}};
    // Well under the 10 seconds allowed below, so a request that gets no answer can run out while
    // the test is still waiting.
    BaseService::setRequestTimeout(1500ms);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the previous row's fault, so that only the one added below acts on this save.
        faults().clear();
        auto *basic = qobject_cast<BaseSetting *>(pane->currentSection());
        ASSERT_TRUE(basic);
        QLineEdit *box = basic->basicBox()->edit();
        box->setFocus();
        box->clear();
        settingType(box, row.count);
        ASSERT_TRUE(unsavedShown());
        faults().add(QStringLiteral("/project/setting/save"), row.fault);
        // Offers the stop button after 50 ms instead of the usual delay. The setting is static, so
        // the default is put back below once the button is no longer needed.
        LoadingDialog::setStopOfferMs(50);
        pane->saveButton()->click();
        if (row.stop) {
            // Stopping earlier could end the save before it reached the backend; the stored count
            // would then still be the old one and the final check would not hold.
            ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/setting/save")) > 0; }));
            ASSERT_TRUE(test::pressStopWaiting(window.get())) << "the save waits behind the loading dialog";
            EXPECT_TRUE(unsavedShown()) << "not known yet: the edits stay as typed";
        }
        LoadingDialog::setStopOfferMs(LoadingDialog::kStopOfferMs);
        const QString badge = QStringLiteral("免费可选%1张").arg(row.count);
        // Badge and chip must be right in the same poll. The two are separate widgets, and one may
        // catch up before the other.
        ASSERT_TRUE(waitFor([&] { return badges() == QStringList{badge} && !unsavedShown(); }, 10000))
            << badges().join(' ').toStdString() << (unsavedShown() ? " with 设置尚未保存" : "");
        // Checked again after things have settled, to catch a late refresh that would bring back
        // the old count or the unsaved mark.
        settle();
        EXPECT_EQ(badges(), QStringList{badge});
        EXPECT_FALSE(unsavedShown());
        EXPECT_FALSE(controllerOf(project.id)->isSettingChanged());
        // The section is fetched again, because loading the fresh record may have rebuilt it and
        // left the earlier pointers stale.
        auto *shown = qobject_cast<BaseSetting *>(pane->currentSection());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->basicBox()->edit()->text(), row.count);
        EXPECT_TRUE(bars.isEmpty());
        // The next row waits for a count above 0 on the same path, so this row's request must not
        // remain in the log.
        requestLog().clear();
    }
}

// The deadline's calendar shows all seven days of the week whole, so that
// any day (a Saturday too) can be chosen.
TEST_F(SettingPaneTest, TheDeadlineCalendarShowsEveryDayOfTheWeek)
{
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 0);
    ASSERT_TRUE(pane);
    auto *basic = qobject_cast<BaseSetting *>(pane->currentSection());
    ASSERT_TRUE(basic);
    // Switches the deadline on through the controller, so that the section offers a date to pick.
    pane->controller()->setFlag(&SettingState::timeLimitCheck, true);
    QApplication::processEvents();
    basic->openDatePicker();
    QApplication::processEvents();
    QWidget *top = topDialog(pane);
    ASSERT_TRUE(top);
    auto *calendar = top->findChild<QCalendarWidget *>(QStringLiteral("deadlineCalendar"));
    ASSERT_TRUE(calendar);
    // The table view inside QCalendarWidget is its day grid; the calendar has no public way to ask
    // whether a column is visible.
    auto *days = calendar->findChild<QTableView *>();
    ASSERT_TRUE(days);
    int shown = 0;
    for (int column = 0; column < days->model()->columnCount(); ++column) {
        // Columns that take up no room are not counted as shown. Each remaining one must lie whole
        // inside the viewport, with its left edge at 0 or more and its right edge within the
        // width, so a half-cut last day fails.
        if (days->isColumnHidden(column) || days->columnWidth(column) == 0)
            continue;
        ++shown;
        EXPECT_GE(days->columnViewportPosition(column), 0) << column;
        EXPECT_LE(days->columnViewportPosition(column) + days->columnWidth(column), days->viewport()->width()) << column;
    }
    EXPECT_EQ(shown, 7);
    shot(pane, QStringLiteral("deadline_calendar"));
    // A Saturday can be chosen and is what the box then shows.
    QDate saturday = QDate::currentDate();
    // Takes at most six steps, and none if today is a Saturday. Going forward keeps the date from
    // lying in the past.
    while (saturday.dayOfWeek() != Qt::Saturday)
        saturday = saturday.addDays(1);
    calendar->setSelectedDate(saturday);
    auto *ok = top->findChild<QPushButton *>(QStringLiteral("pickerConfirm"));
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(basic->dateBox()->text(), saturday.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST_F(SettingPaneTest, SubmittedProjectLocksAllButDelivery)
{
    // Status 3 is written before the page opens, so the sections are built with the lock already
    // in place.
    const Project project = makeProject(Kind::standard);
    setStatus(project.id, 3);
    SettingPane *pane = openSettings(project, 0);
    ASSERT_TRUE(pane);
    auto *basic = qobject_cast<BaseSetting *>(pane->currentSection());
    ASSERT_TRUE(basic);
    // Set through the controller, as the switches themselves are locked. With both parts switched
    // on, a disabled control below cannot be put down to its switch being off.
    pane->controller()->setFlag(&SettingState::addSettingOpen, true);
    pane->controller()->setFlag(&SettingState::timeLimitCheck, true);
    // The casts give the list one element type; without them the compiler cannot deduce it from
    // different widget classes.
    for (QWidget *control : {static_cast<QWidget *>(basic->deadlineSwitch()), static_cast<QWidget *>(basic->dateBox()),
                             static_cast<QWidget *>(basic->timeBox()), basic->submitChooser(),
                             static_cast<QWidget *>(basic->canApplyCheck()), static_cast<QWidget *>(basic->basicBox()),
                             static_cast<QWidget *>(basic->addSwitch()), static_cast<QWidget *>(basic->extraPriceBox()),
                             static_cast<QWidget *>(basic->packMultipleCheck())})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // Empties the collected bars first, so the one awaited below can only come from addPack.
    takeInfoBars();
    // Called directly and not through a button: the method must refuse by itself, with a message
    // and without opening the dialog.
    basic->addPack();
    QApplication::processEvents();
    EXPECT_FALSE(topDialog(pane)) << "no pack dialog";
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("客户已提交选片，无法继续修改配置|")});
    shot(pane, QStringLiteral("status3_basic"));

    auto *remark = showTab<RemarkSetting>(pane, 2);
    ASSERT_TRUE(remark);
    // Ensures at least one chip, as the loop over chips further down would pass without checking
    // anything on an empty list.
    pane->controller()->edit([](SettingState &state) { state.tagsNew.append({QStringLiteral("精修"), 2}); });
    EXPECT_FALSE(remark->remarkSwitch()->isEnabled());
    EXPECT_FALSE(remark->tagsSwitch()->isEnabled());
    EXPECT_FALSE(remark->addButton()->isEnabled());
    for (QWidget *chip : remark->chips())
        EXPECT_FALSE(chip->findChild<QWidget *>(QStringLiteral("tagRemove"))->isEnabled());
    shot(pane, QStringLiteral("status3_remark"));

    auto *rights = showTab<RightsSetting>(pane, 3);
    ASSERT_TRUE(rights);
    // Password and watermark are switched on first, so that the controls depending on them are
    // tested for the lock itself.
    pane->controller()->setFlag(&SettingState::pwdCheck, true);
    pane->controller()->changeMarkCheck(true);
    for (QWidget *control :
         {static_cast<QWidget *>(rights->pwdSwitch()), static_cast<QWidget *>(rights->pwdBox()),
          static_cast<QWidget *>(rights->limitSwitch()), static_cast<QWidget *>(rights->watermarkSwitch()),
          static_cast<QWidget *>(rights->centredRadio()), static_cast<QWidget *>(rights->opacitySlider()),
          static_cast<QWidget *>(rights->opacityBox()), static_cast<QWidget *>(rights->customButton()),
          static_cast<QWidget *>(rights->captureSwitch())})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    shot(pane, QStringLiteral("status3_rights"));

    // Delivery stays editable.
    pane->chooseTab(1);
    QApplication::processEvents();
    QWidget *delivery = pane->currentSection();
    ASSERT_TRUE(delivery);
    // Compared by the meta-object's class name, which needs no declaration of the class here.
    EXPECT_EQ(delivery->metaObject()->className(), QByteArray("vantrel::DownloadSetting"));
    auto *downloads = delivery->findChild<SettingSwitch *>();
    ASSERT_TRUE(downloads);
    EXPECT_TRUE(downloads->isEnabled());
    shot(pane, QStringLiteral("status3_delivery"));
}

// Changes placement and opacity, switches the watermark off and on, and expects the defaults in
// the state and in every control that shows them.
TEST_F(SettingPaneTest, WatermarkOffPutsPlacementAndOpacityBack)
{
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 3);
    auto *rights = pane ? qobject_cast<RightsSetting *>(pane->currentSection()) : nullptr;
    ASSERT_TRUE(rights);
    EXPECT_FALSE(rights->watermarkBlock()->isVisibleTo(rights));
    rights->watermarkSwitch()->toggle()->click();
    EXPECT_TRUE(rights->watermarkBlock()->isVisibleTo(rights));
    rights->tiledRadio()->click();
    rights->opacitySlider()->setValue(70);
    // A reference into the controller's live state, so the checks after later clicks see new
    // values without asking again. It is valid only as long as the controller is.
    const SettingState &state = pane->controller()->state();
    EXPECT_EQ(state.watermarkType, 2);
    EXPECT_EQ(state.watermarkOpacity, 70);
    EXPECT_EQ(rights->opacityBox()->value(), 70);
    // One step up takes 70 to 71 in the state, and the slider follows. Box and slider therefore
    // update each other through the one stored value.
    rights->opacityBox()->up();
    EXPECT_EQ(state.watermarkOpacity, 71);
    EXPECT_EQ(rights->opacitySlider()->value(), 71);

    // Switching off does the reset: type 2 and opacity 71 become 1 and 30. Switching on again only
    // brings the block back, so the old choices do not return.
    rights->watermarkSwitch()->toggle()->click();
    EXPECT_FALSE(rights->watermarkBlock()->isVisibleTo(rights));
    rights->watermarkSwitch()->toggle()->click();
    EXPECT_EQ(state.watermarkType, 1);
    EXPECT_EQ(state.watermarkOpacity, 30);
    EXPECT_FALSE(state.watermark);
    EXPECT_TRUE(state.watermarkFile.isEmpty());
    EXPECT_TRUE(rights->centredRadio()->isChecked());
    EXPECT_EQ(rights->opacitySlider()->value(), 30);
    EXPECT_EQ(rights->opacityBox()->value(), 30);
    // With no chosen file left, the preview falls back to the saved watermark's address, scaled to
    // 200.
    EXPECT_EQ(rights->previewSource(), CommonUtil::scaleImage(pane->controller()->savedWatermarkUrl(), 200));
    EXPECT_TRUE(pane->saveButton()->isVisibleTo(pane));
}

TEST_F(SettingPaneTest, WatermarkFilesFromTwoHundredThousandBytesAreRefused)
{
    // Installed before the page opens, so the section finds the fake whenever it fetches the file
    // dialogs.
    FakeFileDialogs *dialogs = useFileDialogs();
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 3);
    auto *rights = pane ? qobject_cast<RightsSetting *>(pane->currentSection()) : nullptr;
    ASSERT_TRUE(rights);
    rights->watermarkSwitch()->toggle()->click();
    // The limit is 200000 bytes and exclusive. It counts in thousands, not in units of 1024, where
    // 200 would be 204800 and both sizes here would pass.
    EXPECT_TRUE(RightsSetting::watermarkSizeAllowed(199999));
    EXPECT_FALSE(RightsSetting::watermarkSizeAllowed(200000));

    // Too large: refused on the section, nothing asked of the backend.
    dialogs->addFilesAnswer({pngOfSize(QStringLiteral("large.png"), 200000)});
    takeInfoBars();
    requestLog().clear();
    rights->customButton()->click();
    settle();
    ASSERT_EQ(dialogs->openFilesCalls().size(), 1);
    EXPECT_EQ(dialogs->openFilesCalls()[0].filters[0].extensions, (QStringList{QStringLiteral("jpg"), QStringLiteral("png")}));
    EXPECT_FALSE(dialogs->openFilesCalls()[0].multiple);
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("水印大小不能超过200K|")});
    // An upload first asks for a token, so no request there means the file was turned down before
    // any network traffic.
    EXPECT_EQ(requestsTo(QStringLiteral("/qiniu/token")), 0);
    EXPECT_TRUE(pane->controller()->state().watermarkFile.isEmpty());

    // One byte less goes to the upload.
    const QString small = pngOfSize(QStringLiteral("small.png"), 199999);
    dialogs->addFilesAnswer({small});
    rights->customButton()->click();
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/qiniu/token")), 1);
    EXPECT_TRUE(takeInfoBars().filter(QStringLiteral("水印大小不能超过200K")).isEmpty());

    // A cancelled dialog does nothing.
    requestLog().clear();
    // No answer is queued this time, which the fake treats as a cancelled dialog. The cleared log
    // makes the expected count 0 rather than the 1 from the upload above.
    rights->customButton()->click();
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/qiniu/token")), 0);
}

TEST_F(SettingPaneTest, TagsAndRemarksKeepCountsOfOneOrMore)
{
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 2);
    auto *remark = pane ? qobject_cast<RemarkSetting *>(pane->currentSection()) : nullptr;
    ASSERT_TRUE(remark);
    // The project may already have tags, so the positions below are relative to this count.
    const int before = int(pane->controller()->state().tagsNew.size());
    remark->appendTag(QStringLiteral("精修"), 0);
    remark->appendTag(QStringLiteral("精修"), 3);
    // Refers to the live list: the size and entries checked after the removal are read through it
    // again.
    const QList<ProjectSettingTag> &tags = pane->controller()->state().tagsNew;
    ASSERT_EQ(tags.size(), before + 2);
    EXPECT_FALSE(tags[before].count) << "a count of 0 is no count";
    EXPECT_EQ(tags[before + 1].count, 3);
    EXPECT_EQ(remark->chips().size(), before + 2);
    EXPECT_TRUE(pane->saveButton()->isVisibleTo(pane));

    // Deleting the first of two same-named tags removes that entry only.
    remark->removeTag(before);
    pressDialog(topDialog(pane), true);
    ASSERT_EQ(tags.size(), before + 1);
    EXPECT_EQ(tags[before].count, 3);

    // The starting value is read and not assumed, so the test holds whichever way a new project
    // has its remarks set. The switch is clicked twice to see the note change in both directions.
    const bool remarksOn = pane->controller()->state().remarkCheck;
    EXPECT_EQ(remark->remarkNote()->isVisibleTo(remark), remarksOn);
    remark->remarkSwitch()->toggle()->click();
    EXPECT_EQ(remark->remarkNote()->isVisibleTo(remark), !remarksOn);
    remark->remarkSwitch()->toggle()->click();
    EXPECT_EQ(remark->remarkNote()->isVisibleTo(remark), remarksOn);
    const bool tagsOn = pane->controller()->state().tagsCheck;
    remark->tagsSwitch()->toggle()->click();
    EXPECT_NE(pane->controller()->state().tagsCheck, tagsOn);
    EXPECT_EQ(remark->chips().size(), before + 1) << "chips stay whatever the switch says";
}

TEST_F(SettingPaneTest, BasicSectionChoicesAndPacks)
{
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 0);
    auto *basic = pane ? qobject_cast<BaseSetting *>(pane->currentSection()) : nullptr;
    ASSERT_TRUE(basic);
    ProjectSettingController *settings = pane->controller();

    // "任一选片人" asks first; "先不设置" leaves everything as it was.
    basic->chooseSubmitWho(2);
    pressDialog(topDialog(pane), false);
    EXPECT_EQ(settings->state().submitWho, 1);
    EXPECT_FALSE(pane->saveButton()->isVisibleTo(pane));
    basic->chooseSubmitWho(2);
    pressDialog(topDialog(pane), true);
    EXPECT_EQ(settings->state().submitWho, 2);
    EXPECT_EQ(basic->submitText(), QStringLiteral("任一选片人"));

    const int apply = settings->state().canApplyOwner;
    // The signal is emitted directly, and the expected value is worked out from the old one: 0
    // becomes 1, and anything else becomes 0.
    emit basic->canApplyCheck()->pressed();
    EXPECT_EQ(settings->state().canApplyOwner, apply == 0 ? 1 : 0);

    // Packs: added through the pack dialog, recommended, removed.
    basic->addSwitch()->toggle()->click();
    EXPECT_TRUE(basic->packBlock()->isVisibleTo(basic));
    basic->addPack();
    auto *form = topDialog(pane) ? topDialog(pane)->findChild<PhotosPackDialog *>() : nullptr;
    ASSERT_TRUE(form);
    form->findChild<QLineEdit *>(QStringLiteral("packTitleBox"))->setText(QStringLiteral("精修十张"));
    form->findChild<QLineEdit *>(QStringLiteral("packCountBox"))->setText(QStringLiteral("10"));
    form->findChild<QLineEdit *>(QStringLiteral("packPriceBox"))->setText(QStringLiteral("99"));
    shot(pane, QStringLiteral("pack_dialog"));
    // Opened on top of the pack dialog for its picture only. It is closed without an answer before
    // the form is submitted, so the pack gets no service from it.
    const DialogHandle gift = PhotosPackDialog::openGift(form, [](const QString &) {});
    shot(pane, QStringLiteral("pack_gift_dialog"));
    gift.close();
    EXPECT_TRUE(form->submit());
    QApplication::processEvents();
    ASSERT_EQ(settings->state().packs.size(), 1);
    // The pack's stored text joins its fields with "-", and the price of 99 is held as 9900 cents.
    // These separators are why a title or service name may not contain "-" or "#".
    EXPECT_EQ(settings->state().packs[0].toStr(), QStringLiteral("10-0-9900-精修十张-0-0-##"));
    EXPECT_EQ(basic->packCards(), 1);
    // The same call sets the mark on the pack at that position in the state; the section keeps no
    // copy of its own to save.
    basic->toggleRecommend(0);
    EXPECT_EQ(settings->state().packs[0].isRecommend, 1);
    basic->removePack(0);
    EXPECT_TRUE(settings->state().packs.isEmpty());
    EXPECT_EQ(basic->packCards(), 0);
    basic->addSwitch()->toggle()->click();
    EXPECT_FALSE(basic->packBlock()->isVisibleTo(basic));
}

TEST(SettingPackDialog, RefusesWhatThePackTextCannotCarry)
{
    struct Case
    {
        const char *title;
        const char *count;
        const char *price;
        const char *linePrice;
        const char *refusal;
    };
    // An empty refusal means the form may be submitted. A line price must not be below the price,
    // so 50 against 99 is refused, but an empty one or 0 stands for none: 0 passes although it is
    // less than 19.99.
    const Case cases[] = {
        {"  ", "10", "99", "", "请填写套餐标题"},
        {"买5-赠1", "10", "99", "", "套餐标题中含有特殊字符(-,#)"},
        {"满5赠1", "", "99", "", "请填写照片张数"},
        {"满5赠1", "0", "99", "", "照片张数必须大于0"},
        {"满5赠1", "5", "", "", "请填写套餐价格"},
        {"满5赠1", "5", "0", "", "套餐价格必须大于0"},
        {"满5赠1", "5", "99", "50", "划线价格不能小于套餐价格"},
        {"满5赠1", "5", "19.99", "0", ""},
        {"满5赠1", "5", "19.99", "25", ""},
    };
    for (const Case &c : cases) {
        // A new form for each row, built without a pack to edit, so no text is carried over from
        // the row before.
        PhotosPackDialog form(std::nullopt);
        form.findChild<QLineEdit *>(QStringLiteral("packTitleBox"))->setText(QString::fromUtf8(c.title));
        form.findChild<QLineEdit *>(QStringLiteral("packCountBox"))->setText(QString::fromUtf8(c.count));
        form.findChild<QLineEdit *>(QStringLiteral("packPriceBox"))->setText(QString::fromUtf8(c.price));
        form.findChild<QLineEdit *>(QStringLiteral("packLinePriceBox"))->setText(QString::fromUtf8(c.linePrice));
        EXPECT_EQ(form.refusal(), QString::fromUtf8(c.refusal)) << c.title << " " << c.price;
    }
    // Prices are read as exact decimals into cents; more than two places or
    // no number at all is no price.
    const struct
    {
        const char *text;
        qint64 cents;
    } prices[] = {{"19.99", 1999}, {"1.15", 115}, {"0.29", 29}, {"0.005", 0}, {"1.2.3", 0}};
    PhotosPackDialog form(std::nullopt);
    // Several of these values go wrong in binary floating point: 1.15 * 100 is slightly under 115
    // as a double and would be cut to 114, and 0.29 * 100 to 28. The form is reused, as pack()
    // reads the box's present text.
    for (const auto &price : prices) {
        form.findChild<QLineEdit *>(QStringLiteral("packPriceBox"))->setText(QString::fromUtf8(price.text));
        EXPECT_EQ(form.pack().price, price.cents) << price.text;
    }
    form.findChild<QLineEdit *>(QStringLiteral("packTitleBox"))->setText(QStringLiteral("满5赠1"));
    form.findChild<QLineEdit *>(QStringLiteral("packCountBox"))->setText(QStringLiteral("5"));
    // Three decimal places make the price 0, so the refusal is the one for a price of zero and not
    // the one for an empty box.
    form.findChild<QLineEdit *>(QStringLiteral("packPriceBox"))->setText(QStringLiteral("0.005"));
    EXPECT_EQ(form.refusal(), QStringLiteral("套餐价格必须大于0"));
    EXPECT_EQ(PhotosPackDialog::giftRefusal(QStringLiteral("送相册")), QString());
    EXPECT_EQ(PhotosPackDialog::giftRefusal(QStringLiteral(" ")), QStringLiteral("未填写服务名称"));
    EXPECT_EQ(PhotosPackDialog::giftRefusal(QStringLiteral("送#册")), QStringLiteral("服务名称中含有特殊字符(-,#)"));

    // Editing works on a copy: a service added and not saved stays out.
    PhotosPack pack;
    pack.title = QStringLiteral("精修");
    pack.count = 4;
    // In cents, as the pack stores it; the last check below expects the same 500 back from the
    // dialog.
    pack.price = 500;
    pack.services = {QStringLiteral("送相册")};
    PhotosPackDialog edit(pack);
    // The blanks around the name are trimmed before it is added, as the list below shows.
    edit.addService(QStringLiteral(" 底片全送 "));
    EXPECT_EQ(edit.services(), (QStringList{QStringLiteral("送相册"), QStringLiteral("底片全送")}));
    EXPECT_EQ(pack.services, QStringList{QStringLiteral("送相册")});
    EXPECT_EQ(edit.pack().price, 500);
}

TEST_F(SettingPaneTest, FailedSaveAndExitKeepsThePageAndSendsNothingMore)
{
    const Project project = makeProject(Kind::standard);
    SettingPane *pane = openSettings(project, 0);
    ASSERT_TRUE(pane);
    pane->controller()->setPermissionTest([](PermissionKey) { return true; });
    // An unsaved change is what makes going back ask whether to save first.
    pane->controller()->setText(&SettingState::basicServiceNum, QStringLiteral("8"));
    // The backend answers, but with an error code. Unlike a lost answer, this leaves no doubt
    // about the outcome, so one request has to be enough.
    faults().add(QStringLiteral("/project/setting/save"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("保存失败")));
    requestLog().clear();
    auto *page = qobject_cast<ProjectPage *>(router->currentPage());
    page->titleBar()->goBack();
    // Confirming chooses to save and then leave; the failed save must cancel the leaving part too.
    pressDialog(topDialog(page), true);
    settle();
    EXPECT_EQ(router->currentPage(), page) << "the page stays for the user to mend it";
    EXPECT_EQ(requestsTo(QStringLiteral("/project/setting/save")), 1);
    EXPECT_TRUE(pane->saveButton()->isVisibleTo(pane));
    EXPECT_FALSE(topDialog(page)) << "no indicator left open";
    // Gives a delayed retry or a late second save time to reach the log before the requests are
    // counted again.
    test::letTimersPass(300);
    EXPECT_EQ(requestsTo(QStringLiteral("/project/setting/save")), 1);
}

TEST_F(SettingPaneTest, EveryTabRendered)
{
    struct Case
    {
        const char *name;
        Kind kind;
    };
    const Case cases[] = {{"standard", Kind::standard}, {"fast", Kind::fast}};
    for (const Case &c : cases) {
        const Project project = makeProject(c.kind);
        SettingPane *pane = openSettings(project, 0);
        ASSERT_TRUE(pane);
        ProjectSettingController *settings = pane->controller();
        // Fills the state in a single edit, so that the parts that appear only when switched on
        // are in the pictures. Date, time and texts are fixed to keep the pictures the same from
        // run to run.
        settings->edit([](SettingState &state) {
            state.timeLimitCheck = true;
            state.timeLimitDate = QStringLiteral("2027-01-20");
            state.timeLimitTime = QStringLiteral("18:30");
            state.basicServiceNum = QStringLiteral("20");
            state.addSettingOpen = true;
            state.extraPhotoPrice = QStringLiteral("15");
            PhotosPack pack;
            pack.title = QStringLiteral("精修十张");
            pack.count = 10;
            // Prices are in cents: 9900 is 99 and the line price 12000 is 120, which respects the
            // rule that the line price is not below the price.
            pack.price = 9900;
            pack.linePrice = 12000;
            pack.isRecommend = 1;
            pack.services = {QStringLiteral("送相册")};
            state.packs = {pack};
            state.remarkCheck = true;
            // One tag has no count and one has a count of two digits, so the chips are drawn in
            // their different widths.
            state.tagsNew = {{QStringLiteral("精修"), 2}, {QStringLiteral("放大"), std::nullopt}, {QStringLiteral("相册"), 10}};
            state.pwdCheck = true;
            state.pwd = QStringLiteral("2580");
            state.limitCheck = true;
            state.limit = QStringLiteral("3");
            state.watermarkCheck = true;
            state.watermarkType = 2;
            state.captureCheck = true;
        });
        // The number of tabs comes from the strip, since it differs between kinds. The tab's
        // number becomes part of the file name, as in standard_0, so the pictures do not overwrite
        // each other.
        for (int tab = 0; tab < pane->tabBar()->count(); ++tab) {
            pane->chooseTab(tab);
            settle(150);
            shot(pane, QStringLiteral("%1_%2").arg(QString::fromUtf8(c.name)).arg(tab));
        }
        closePage();
    }
}

} // namespace

} // namespace vantrel::standin
