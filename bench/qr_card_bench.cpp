// The picking code card with its cover (a 1200 x 800 picture) rendered at a
// pixel ratio of 3 and encoded as PNG, 50 times; in the same run the bare
// QImage::save as PNG of the same pixels, to tell what the card itself
// costs over the encoding. Also the project drawer's rebuild with 200
// picking customers (goal: under 16 ms). Printed: the press times (goal:
// each under 200 ms), the encode times, the rebuild and, last,
// "qr card vs QImage::save: R" (goal: R <= 1.5).
//
//   scripts/bench                      # Release, no sanitizers
//   build-bench/bench/qr_card_bench
#include "controller/project/project_detail_controller.h"
#include "model/project.h"
#include "page/project/project_drawer.h"
#include "page/project/qr_dialog.h"
#include "widget/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kRuns = 50;
constexpr int kPickers = 200;
constexpr qreal kRatio = 3;

QImage benchCover()
{
    QImage cover(1200, 800, QImage::Format_RGB32);
    QPainter painter(&cover);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(0x8e, 0xc5, 0xfc));
    sky.setColorAt(1, QColor(0xe0, 0xc3, 0xfc));
    painter.fillRect(cover.rect(), sky);
    painter.setBrush(QColor(0x2d, 0x5a, 0x3d));
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPointF(100 * i, 700 - (i % 3) * 60), 180, 140);
    return cover;
}

QImage benchCode()
{
    QImage code(720, 720, QImage::Format_RGB32);
    code.fill(Qt::white);
    QPainter painter(&code);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x)
            if ((x * 7 + y * 13) % 3 == 0)
                painter.fillRect(24 * x + 12, 24 * y + 12, 24, 24, Qt::black);
    return code;
}

double benchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);

    QrCard::Content content;
    content.title = QStringLiteral("春日写真A 张先生 & 李小姐");
    content.password = QStringLiteral("8866");
    content.nickname = QStringLiteral("Vantrel 演示影楼");
    content.cover = benchCover();
    content.code = benchCode();

    std::vector<double> presses;
    std::vector<double> saves;
    QImage last;
    qint64 bytes = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        last = QrCard::render(QrCard::withCover, content, kRatio);
        const QByteArray png = QrCard::encodePng(last);
        presses.push_back(clock.nsecsElapsed() / 1e6);
        bytes = png.size();

        clock.restart();
        QByteArray bare;
        QBuffer buffer(&bare);
        buffer.open(QIODevice::WriteOnly);
        last.save(&buffer, "PNG");
        saves.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double press = benchMedian(presses);
    const double save = benchMedian(saves);
    const double worst = *std::max_element(presses.begin(), presses.end());
    std::printf("card %dx%d, PNG %lld bytes\n", last.width(), last.height(), static_cast<long long>(bytes));
    std::printf("press (render + encode): median %.1f ms, worst %.1f ms over %d\n", press, worst, kRuns);
    std::printf("bare QImage::save: median %.1f ms\n", save);

    // The drawer rebuilt with 200 pickers: a new list each time.
    Project project;
    project.id = 1;
    project.status = 2;
    ProjectDetailController controller(nullptr, project);
    ProjectDrawer drawer(&controller);
    drawer.resize(ProjectDrawer::kWidth, 700);
    QList<UserProject> users;
    for (int i = 0; i < kPickers; ++i) {
        UserProject u;
        u.isChief = i == 0;
        u.user.id = i + 1;
        u.user.nickname = QStringLiteral("客户%1").arg(i);
        if (i % 3 == 0)
            u.alias = QStringLiteral("伴娘");
        users.append(u);
    }
    std::vector<double> rebuilds;
    for (int round = 0; round < 5; ++round) {
        for (UserProject &u : users)
            u.user.nickname = QStringLiteral("客户%1-%2").arg(u.user.id).arg(round);
        QElapsedTimer clock;
        clock.start();
        // The drawer follows the controller's notice.
        controller.setSelectUsers(users);
        rebuilds.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("drawer rebuild with %d pickers: median %.1f ms\n", kPickers, benchMedian(rebuilds));
    std::printf("qr card vs QImage::save: %.2f\n", press / save);
    return 0;
}
