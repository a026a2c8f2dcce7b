// The settings pane of a project with 60 tags, 30 photo packs and 100 songs:
// the first paint of the "选片设置" entry, a tab switch, and 200 keystrokes
// into "免费可选张数", each followed by a synchronous paint of the window.
// In the same run the same keystrokes go into a bare QLineEdit placed in an
// equal pane (the same widget tree, the box tied to nothing), to tell what
// the settings state costs per keystroke. Printed: the first paint, the tab
// switch, both typing totals, whether the box kept its focus and, last,
// "settings typing vs bare QLineEdit: R".
//
//   scripts/bench                      # Release, no sanitizers
//   build-bench/bench/settings_pane_bench
#include "controller/project/project_detail_controller.h"
#include "controller/setting/project_setting_controller.h"
#include "model/project.h"
#include "page/project/project_drawer.h"
#include "page/setting/base_setting.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_pane.h"
#include "platform/registry.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kTags = 60;
constexpr int kPacks = 30;
constexpr int kSongs = 100;
constexpr int kKeystrokes = 200;
const QSize kWindow(1318, 720);

void benchFill(SettingStateController *settings)
{
    settings->edit([](SettingState &state) {
        state.tagsNew.clear();
        for (int i = 0; i < kTags; ++i)
            state.tagsNew.append({QStringLiteral("标签%1").arg(i), i % 3 == 0 ? std::optional<qint64>(i + 1) : std::nullopt});
        state.addSettingOpen = true;
        state.packs.clear();
        for (int i = 0; i < kPacks; ++i) {
            PhotosPack pack;
            pack.title = QStringLiteral("套餐%1").arg(i);
            pack.count = 5 + i;
            pack.price = 1000 * (i + 1);
            pack.isRecommend = i == 0;
            pack.services = {QStringLiteral("送相册"), QStringLiteral("精修")};
            state.packs.append(pack);
        }
        state.musicList.clear();
        for (int i = 0; i < kSongs; ++i)
            state.musicList.append({i + 1, QStringLiteral("歌曲%1").arg(i), QStringLiteral("https://cdn.example/%1.mp3").arg(i)});
        state.musicCheck = true;
        state.selectedMusic = state.musicList.first();
    });
}

// A project page stand-in: the detail controller of the project, the
// settings controller filled, and the pane in a window of the app's size.
struct BenchPage
{
    explicit BenchPage(qint64 id)
    {
        Project project;
        project.id = id;
        project.type = 1;
        project.status = 1;
        project.title = QStringLiteral("婚纱照");
        window.resize(kWindow);
        detail = Registry::shared().leaseTagged<ProjectDetailController>(ProjectDetailController::tagOf(id), &window,
                                                                         project);
        settings = Registry::shared().leaseTagged<ProjectSettingController>(ProjectSettingController::tagOf(id), id, 0);
        QApplication::processEvents();
        benchFill(settings.get());
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }

    // Makes the pane and paints the window; answers the milliseconds.
    qint64 openPane(qint64 id)
    {
        QElapsedTimer timer;
        timer.start();
        pane = new SettingPane(id, 0);
        // The drawer under "项目信息", as the project page gives it.
        pane->setProjectDrawer(new ProjectDrawer(detail.get()));
        window.layout()->addWidget(pane);
        window.show();
        window.repaint();
        return timer.elapsed();
    }

    QWidget window;
    Lease<ProjectDetailController> detail;
    Lease<ProjectSettingController> settings;
    SettingPane *pane = nullptr;
};

qint64 benchType(QWidget &window, QLineEdit *box)
{
    box->setFocus();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kKeystrokes; ++i) {
        // Digits until the box is full, then a backspace to make room.
        const bool full = box->text().size() >= 8;
        const int key = full ? Qt::Key_Backspace : Qt::Key_0 + (i % 10);
        const QString text = full ? QString() : QString(QChar('0' + i % 10));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(box, &release);
        window.repaint();
    }
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);

    // The pane opens in a running application, whose home page has painted
    // text, buttons and boxes already: the fonts are loaded and the style
    // sheet is parsed before the timing starts.
    {
        QWidget home;
        auto *layout = new QVBoxLayout(&home);
        auto *label = new QLabel(QStringLiteral("项目 选片设置 0123456789"), &home);
        label->setFont(Theme::font(14));
        layout->addWidget(label);
        layout->addWidget(new QPushButton(QStringLiteral("保存设置"), &home));
        layout->addWidget(new QLineEdit(QStringLiteral("免费可选张数"), &home));
        home.resize(400, 200);
        home.show();
        home.repaint();
    }
    BenchPage settings(1);
    const qint64 firstPaint = settings.openPane(1);
    QElapsedTimer timer;
    timer.start();
    settings.pane->chooseTab(2);
    settings.window.repaint();
    const qint64 toTags = timer.elapsed();
    timer.restart();
    settings.pane->chooseTab(4);
    settings.window.repaint();
    const qint64 toMusic = timer.elapsed();
    settings.pane->chooseTab(0);
    settings.window.repaint();
    auto *basic = qobject_cast<BaseSetting *>(settings.pane->currentSection());
    if (!basic) {
        std::fprintf(stderr, "settings pane bench: no basic section\n");
        return 1;
    }
    QLineEdit *box = basic->basicBox()->edit();
    const qint64 typed = benchType(settings.window, box);
    const bool focusKept = box->hasFocus() && basic->basicBox()->edit() == box;
    settings.window.hide();

    // The equal tree: the same pane for a second project, with a bare box
    // beside the real one that nothing listens to.
    BenchPage bare(2);
    bare.openPane(2);
    auto *bareBasic = qobject_cast<BaseSetting *>(bare.pane->currentSection());
    auto *loose = new QLineEdit;
    loose->setMaxLength(8);
    loose->setFixedSize(basic->basicBox()->size());
    bareBasic->layout()->addWidget(loose);
    bare.window.repaint();
    const qint64 bareTyped = benchType(bare.window, loose);

    std::printf("entry painted: %lld ms (goal 150)\n", static_cast<long long>(firstPaint));
    std::printf("tab switch to 60 tags: %lld ms, to 100 songs: %lld ms\n", static_cast<long long>(toTags),
                static_cast<long long>(toMusic));
    std::printf("%d keystrokes in 免费可选张数: %lld ms; in a bare QLineEdit: %lld ms\n", kKeystrokes,
                static_cast<long long>(typed), static_cast<long long>(bareTyped));
    std::printf("focus kept: %s, box holds \"%s\"\n", focusKept ? "yes" : "no", qPrintable(box->text()));
    std::printf("settings typing vs bare QLineEdit: %.2f\n", double(typed) / double(std::max<qint64>(bareTyped, 1)));
    return focusKept ? 0 : 1;
}
