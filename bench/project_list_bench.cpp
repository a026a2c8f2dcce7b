// The month-grouped project grid against a bare QListView: 1,000 projects
// over 24 months, with real JPEG covers served over loopback HTTP and read
// through the application's disk cache. Both views get the first page
// painted (after a page of other projects was shown and taken away, so that
// neither view's first page pays the process's first use of the fonts and
// styles, and each still draws its cards anew), then 50 appended pages each
// followed by a scroll to the end, then
// a scroll back through the whole list; every step is one timed frame (the
// change, the layout and a synchronous paint), and once the covers of a
// step have arrived, a second timed frame paints them. Printed: the first
// page, the worst append, the worst frame, the total, the memory while
// scrolling (resident set and the pixmaps held, which must stay flat for
// cards scrolled away), the median first page of 15 more pages of projects
// never shown before (one frame is too short to time alone) and, last, the
// ratio of the totals. Each view lies in an opaque window, as the project
// pane does in the main window. The views are driven in rounds, a new grid
// then a new bare view each; the ratio is the median of the rounds' ratios
// (their first round's figures are printed in full).
//
//   scripts/bench                      # Release, no sanitizers
//   build-bench/bench/project_list_bench [rounds, 7 by default]
#include "bench_frames.h"
#include "controller/project/project_month_group.h"
#include "model/project.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_month_model.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/theme.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace vantrel;

namespace {

constexpr int kProjects = 1000;
constexpr int kMonths = 24;
constexpr int kFirstPage = 20;
constexpr int kAppends = 50;
constexpr int kDistinctPictures = 40;
constexpr int kFreshPages = 15;
const QSize kWindow(1600, 1000);

// Serves one of the prepared JPEG files for every GET, whatever the path.
class CoverServer : public QTcpServer
{
public:
    CoverServer()
    {
        for (int i = 0; i < kDistinctPictures; ++i)
            _pictures.push_back(picture(i));
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    _buffers[socket] += socket->readAll();
                    QByteArray &in = _buffers[socket];
                    while (true) {
                        const int end = in.indexOf("\r\n\r\n");
                        if (end < 0)
                            break;
                        const QByteArray head = in.left(end);
                        in.remove(0, end + 4);
                        const int n = head.mid(head.indexOf("/p") + 2).split('-').first().toInt();
                        const QByteArray &body = _pictures[size_t(n % kDistinctPictures)];
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    }
                });
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    _buffers.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    QString urlOf(int project) const
    {
        return QStringLiteral("http://127.0.0.1:%1/p%2-1200x900-.jpg").arg(serverPort()).arg(project);
    }

private:
    // A 1200 x 900 photo-like picture: a gradient with shapes, as JPEG.
    static QByteArray picture(int seed)
    {
        QImage image(1200, 900, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1200, 900);
        gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 160, 200));
        gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 90));
        painter.fillRect(image.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 30; ++i) {
            painter.setBrush(QColor::fromHsv((seed * 11 + i * 23) % 360, 120, 230, 120));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint((i * 173 + seed * 31) % 1200, (i * 97 + seed * 53) % 900), 40 + i * 5, 30 + i * 4);
        }
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return bytes;
    }

    std::vector<QByteArray> _pictures;
    QHash<QTcpSocket *, QByteArray> _buffers;
};

// `count` projects from the newest; `first` numbers their ids, titles and
// covers apart from another list's.
QList<Project> makeProjects(const CoverServer &server, int count = kProjects, int first = 0)
{
    QList<Project> projects;
    const QDateTime newest(QDate(2025, 12, 20), QTime(12, 0));
    for (int i = 0; i < count; ++i) {
        Project p;
        p.id = first + count - i;
        p.title = QStringLiteral("婚纱照 %1").arg(first + i + 1);
        p.status = 1 + i % 6;
        p.cover = server.urlOf(first + i);
        // About 42 a month, newest first, over 24 months.
        p.createTime = newest.addMonths(-(i * kMonths / kProjects)).addSecs(-i * 60).toMSecsSinceEpoch();
        projects.append(p);
    }
    return projects;
}

// The month groups grown by the projects [from, count), as the list
// controller grows them by one page at a time.
void growGroups(QList<ProjectMonthGroup> &groups, const QList<Project> &projects, int from, int count)
{
    for (int i = from; i < count; ++i) {
        const QString key = ProjectMonthGroup::keyOf(projects.at(i).createTime);
        if (groups.isEmpty() || groups.last().key != key)
            groups.append({key, {}});
        groups.last().projects.append(projects.at(i));
    }
}

int pageEnd(int append) { return kFirstPage + (kProjects - kFirstPage) * append / kAppends; }

// What one view is asked to do, and what it took.
struct Driver
{
    QAbstractItemView *view = nullptr;
    ProjectCoverCache *covers = nullptr;
    const CoverServer *server = nullptr;
    std::function<void(int count)> showFirst; // the projects shown become the first `count`
    std::function<void(int count)> append;
    std::function<void(bool on)> warmUp;      // shows the other page (on), then nothing (off)
    // Shows a first page of the projects `projects` in place of what is shown.
    std::function<void(const QList<Project> &projects)> showPage;
};

struct Figures
{
    double firstPageMs = 0;
    double worstAppendMs = 0;
    double worstFrameMs = 0;
    double totalMs = 0;
    int frames = 0;
    qint64 rssMidKb = 0;
    qint64 rssEndKb = 0;
    int heldMidKb = 0;
    int heldEndKb = 0;
    double freshPageMs = 0;  // median of the fresh first pages
};

void settleCovers(ProjectCoverCache *covers)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (covers->pendingCount() > 0 && waited.elapsed() < 3000);
}

Figures drive(Driver d)
{
    Figures f;
    const auto count = [&f](double ms) {
        f.worstFrameMs = std::max(f.worstFrameMs, ms);
        f.totalMs += ms;
        ++f.frames;
        return ms;
    };
    QScrollBar *bar = d.view->verticalScrollBar();
    bench::timedFrame(d.view, [&] { d.warmUp(true); });
    bench::timedFrame(d.view, [&] { d.warmUp(false); });
    f.firstPageMs = count(bench::timedFrame(d.view, [&] { d.showFirst(kFirstPage); }));
    settleCovers(d.covers);
    count(bench::timedFrame(d.view, [] {}));
    for (int a = 1; a <= kAppends; ++a) {
        const double ms = count(bench::timedFrame(d.view, [&] { d.append(pageEnd(a)); }));
        f.worstAppendMs = std::max(f.worstAppendMs, ms);
        count(bench::timedFrame(d.view, [&] { bar->setValue(bar->maximum()); }));
        settleCovers(d.covers);
        count(bench::timedFrame(d.view, [] {}));
    }
    // Back to the top and down again, a screen at a time.
    const int step = d.view->viewport()->height() / 2;
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = pass == 0 ? bar->maximum() : 0; pass == 0 ? y >= 0 : y <= bar->maximum();
             y += pass == 0 ? -step : step) {
            count(bench::timedFrame(d.view, [&] { bar->setValue(y); }));
            settleCovers(d.covers);
            count(bench::timedFrame(d.view, [] {}));
            if (pass == 1 && y >= bar->maximum() / 2 && f.rssMidKb == 0) {
                f.rssMidKb = bench::statusKb("VmRSS:");
                f.heldMidKb = d.covers->heldKilobytes();
            }
        }
    }
    f.rssEndKb = bench::statusKb("VmRSS:");
    f.heldEndKb = d.covers->heldKilobytes();
    // First pages of projects never shown, each after an empty frame: every
    // card is drawn anew, and their covers are still on their way.
    std::vector<double> fresh;
    for (int page = 0; page < kFreshPages; ++page) {
        const QList<Project> projects = makeProjects(*d.server, kFirstPage, 2 * kProjects + page * kFirstPage);
        bench::timedFrame(d.view, [&] { d.showPage({}); });
        fresh.push_back(bench::timedFrame(d.view, [&] { d.showPage(projects); }));
    }
    std::sort(fresh.begin(), fresh.end());
    f.freshPageMs = fresh[fresh.size() / 2];
    return f;
}

// The bare list's model: one item a project, its cover as the decoration.
class BareModel : public QAbstractListModel
{
public:
    BareModel(const QList<Project> &all, ProjectCoverCache *covers, QSize cover)
        : _all(&all), _covers(covers), _cover(cover)
    {
    }
    // Shows the first `count` of another list; 0 shows nothing.
    void showOther(const QList<Project> &other, int count)
    {
        beginResetModel();
        _all = &other;
        _count = count;
        endResetModel();
    }
    void show(int count)
    {
        if (count > _count) {
            beginInsertRows({}, _count, count - 1);
            _count = count;
            endInsertRows();
        }
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _count; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const Project &p = _all->at(index.row());
        if (role == Qt::DisplayRole)
            return p.title;
        if (role == Qt::DecorationRole) {
            const QPixmap pixmap = _covers->picture(p.cover, _cover, 450);
            return pixmap.isNull() ? QVariant() : QVariant(pixmap);
        }
        return {};
    }

private:
    const QList<Project> *_all;
    ProjectCoverCache *_covers;
    QSize _cover;
    int _count = 0;
};

// The window a view is shown in: opaque and in the application's colours,
// as the main window that holds the project pane.
class Host : public QWidget
{
public:
    Host()
    {
        setAutoFillBackground(true);
        resize(kWindow);
    }
    void hold(QAbstractItemView *view)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        show();
    }
};

void print(const char *name, const Figures &f)
{
    std::printf("%-10s first page %6.2f ms | worst append %6.2f ms | worst frame %6.2f ms | total %8.1f ms over %d "
                "frames | resident %lld -> %lld KB, pixmaps %d -> %d KB (halfway -> end of the last pass) | "
                "fresh first page %5.2f ms (median of %d)\n",
                name, f.firstPageMs, f.worstAppendMs, f.worstFrameMs, f.totalMs, f.frames, (long long)f.rssMidKb,
                (long long)f.rssEndKb, f.heldMidKb, f.heldEndKb, f.freshPageMs, kFreshPages);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);
    QTemporaryDir folder;
    CustomCacheConfig config;
    config.folder = folder.path();
    config.maxEntries = 2000;
    CustomCacheManager files(config);
    CoverServer server;
    const QList<Project> projects = makeProjects(server);
    const QList<Project> others = makeProjects(server, kFirstPage, kProjects);

    // Every cover in the disk cache first, so neither view pays the downloads.
    int fetched = 0;
    for (const Project &p : projects)
        files.getFile(CustomCachedNetworkImage::addressFor(p.cover, 450), &app, [&fetched](const CachedFile &) { ++fetched; });
    QElapsedTimer warm;
    warm.start();
    while (fetched < kProjects && warm.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (fetched < kProjects) {
        std::fprintf(stderr, "project list bench: only %d covers fetched\n", fetched);
        return 1;
    }

    // Each round drives a new grid and a new bare view, one after the other;
    // the ratio of their totals is taken round by round, and its median is
    // the figure, so that a busy spell of the machine does not fall on one
    // view alone.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QSize cellSize;
    const auto driveGrid = [&]() -> Figures {
        ProjectCoverCache covers(&files);
        ProjectMonthModel model;
        model.setColumns(5);
        model.setCreationTile(true);
        Host host;
        ProjectGridView::Options options;
        options.background = Theme::pageBackground();
        auto &view = *new ProjectGridView(&model, &covers, options, &host);
        host.hold(&view);
        QApplication::processEvents();
        cellSize = view.cellSize();
        QList<ProjectMonthGroup> shown;
        int held = 0;
        return drive({&view, &covers, &server,
                      [&](int count) {
                          shown.clear();
                          growGroups(shown, projects, 0, count);
                          held = count;
                          model.setGroups(shown);
                          model.setHasMore(true);
                      },
                      [&](int count) {
                          growGroups(shown, projects, held, count);
                          held = count;
                          model.setGroups(shown);
                          model.setHasMore(count < kProjects);
                      },
                      [&](bool on) {
                          QList<ProjectMonthGroup> other;
                          if (on)
                              growGroups(other, others, 0, kFirstPage);
                          model.setGroups(other);
                          model.setHasMore(on);
                      },
                      [&](const QList<Project> &page) {
                          QList<ProjectMonthGroup> groups;
                          growGroups(groups, page, 0, int(page.size()));
                          model.setGroups(groups);
                          model.setHasMore(!page.isEmpty());
                      }});
    };
    const auto driveBare = [&]() -> Figures {
        ProjectCoverCache covers(&files);
        BareModel model(projects, &covers, QSize(cellSize.width(), cellSize.width()));
        Host host;
        auto &view = *new QListView(&host);
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setResizeMode(QListView::Adjust);
        view.setUniformItemSizes(true);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setIconSize(QSize(cellSize.width(), cellSize.width()));
        view.setGridSize(cellSize + QSize(40, 40));
        view.setModel(&model);
        host.hold(&view);
        QObject::connect(&covers, &ProjectCoverCache::ready, view.viewport(), [&view] { view.viewport()->update(); });
        QApplication::processEvents();
        QList<Project> page;
        return drive({&view, &covers, &server, [&](int count) { model.show(count); }, [&](int count) { model.show(count); },
                      [&](bool on) {
                          if (on)
                              model.showOther(others, kFirstPage);
                          else
                              model.showOther(projects, 0);
                      },
                      [&](const QList<Project> &next) {
                          page = next;
                          model.showOther(page, int(page.size()));
                      }});
    };
    Figures grid;
    Figures bare;
    std::vector<double> ratios;
    for (int round = 1; round <= rounds; ++round) {
        const Figures g = driveGrid();
        const Figures b = driveBare();
        const double ratio = b.totalMs > 0 ? g.totalMs / b.totalMs : 0.0;
        std::printf("round %d: grid total %.1f ms, QListView total %.1f ms, %.2f\n", round, g.totalMs, b.totalMs, ratio);
        std::fflush(stdout);
        ratios.push_back(ratio);
        if (round == 1) {
            grid = g;
            bare = b;
        }
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%d projects over %d months, %d appends, window %dx%d, cells %dx%d\n", kProjects, kMonths, kAppends,
                kWindow.width(), kWindow.height(), cellSize.width(), cellSize.height());
    std::printf("the first round's figures:\n");
    print("grid", grid);
    print("QListView", bare);
    std::printf("project list vs QListView: %.2f (median of %d rounds, %.2f to %.2f)\n", ratios[ratios.size() / 2],
                rounds, ratios.front(), ratios.back());
    std::fflush(stdout);
    return 0;
}
