/*
 * Reads a project's log page by page and shows it as a timeline. The first read decides which of
 * the list, the empty text and the failed view is visible; the ring stands in while it runs. Later
 * pages are asked for when the scroll bar reaches its end and are added below the rows shown. The
 * entries held and the rows in the layout grow together through one append step, and the number
 * held is the offset of the next read.
 */
#include "page/project/project_log_dialog.h"

#include "service/project_service.h"
#include "utils/date_format_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The marker and the grey line of one timeline entry.
class LogTimelineMark : public QWidget
{
public:
    // The first entry has no line above its dot, a last one none below.
    LogTimelineMark(bool first, bool last) : _first(first), _last(last) { setFixedWidth(20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal x = width() / 2.0;
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        // The dot spans y 6 to 16, while the lines stop at 8 and start again at 14. They reach 2
        // under the dot, which is painted after them, so no gap shows.
        if (!_last)
            p.drawLine(QPointF(x, 14), QPointF(x, height()));
        if (!_first)
            p.drawLine(QPointF(x, 0), QPointF(x, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(_first ? QColor(Qt::white) : QColor(255, 255, 255, 90));
        p.drawEllipse(QPointF(x, 11), 5, 5);
    }

private:
    bool _first;
    bool _last;
};

// Builds one row without a parent; the layout it is inserted into gives it one. The first entry
// gets the brighter colours.
QWidget *logEntryRow(const ProjectLog &log, bool first)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("logEntry"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // No row is marked as last, so the line runs on to the bottom and meets the rows of a page
    // added later.
    line->addWidget(new LogTimelineMark(first, false));
    auto *texts = new QVBoxLayout;
    // The gap between entries is this bottom margin of 16, not layout spacing, so the mark beside
    // it fills the whole row height and the line stays unbroken.
    texts->setContentsMargins(0, 2, 0, 16);
    texts->setSpacing(6);
    const QString strong = Theme::textStyle(first ? Theme::text() : Theme::whiteAt(0.59));
    const QString soft = Theme::textStyle(first ? Theme::whiteAt(0.78) : Theme::whiteAt(0.43));
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(log.title);
    QFont titleFont = Theme::font(15);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setStyleSheet(strong);
    auto *time = new QLabel(ProjectLogDialog::timeText(log.createTime));
    time->setFont(Theme::font(12));
    time->setStyleSheet(soft);
    top->addWidget(title, 1);
    top->addWidget(time);
    texts->addLayout(top);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    // Without a staff member the avatar and name are left out and the detail starts at the left
    // edge.
    if (log.staff) {
        bottom->addWidget(new CharAvatar(log.staff->avatar, log.staff->nickname, 18));
        auto *name = new QLabel(log.staff->nickname);
        name->setFont(Theme::font(12));
        name->setStyleSheet(soft);
        bottom->addWidget(name);
    }
    auto *detail = new QLabel(log.detail);
    detail->setObjectName(QStringLiteral("logDetail"));
    detail->setFont(Theme::font(12));
    detail->setStyleSheet(soft);
    detail->setWordWrap(true);
    bottom->addWidget(detail, 1);
    texts->addLayout(bottom);
    line->addLayout(texts, 1);
    return row;
}

} // namespace

// In these format parts mm is the month and nn the minutes.
QString ProjectLogDialog::timeText(qint64 ms)
{
    return DateFormatUtil::formatSimple(ms, {QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                             QStringLiteral("-"), QStringLiteral("dd"), QStringLiteral(" "),
                                             QStringLiteral("HH"), QStringLiteral(":"), QStringLiteral("nn")});
}

// The ring, empty text, list and failed view share one column and are shown or hidden in turn. The
// read starts last because it touches these widgets.
ProjectLogDialog::ProjectLogDialog(qint64 projectId, QWidget *parent) : QWidget(parent), _projectId(projectId)
{
    setObjectName(QStringLiteral("projectLogDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 12, 12);
    _ring = new ProgressRing(32);
    column->addWidget(_ring, 0, Qt::AlignCenter);
    _empty = new QLabel(QStringLiteral("暂无日志"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(Theme::textStyle(Theme::faintText()));
    _empty->hide();
    column->addWidget(_empty, 1);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    _rows = new QVBoxLayout(content);
    _rows->setContentsMargins(0, 4, 8, 4);
    _rows->setSpacing(0);
    // The stretch stays the last item and keeps a short history at the top; _append relies on it
    // being there.
    _rows->addStretch(1);
    _scroll->setWidget(content);
    _scroll->hide();
    column->addWidget(_scroll, 1);
    _failed = new ReadFailedView([this] { _loadFirst(); });
    _failed->setText(QStringLiteral("日志加载失败"));
    _failed->hide();
    column->addWidget(_failed, 1);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProjectLogDialog::_onScrolled);
    _loadFirst();
}

// Serves both the opening read and the retry of the failed view. While _loading is set, loadMore
// does nothing, so no next page can overtake the first.
void ProjectLogDialog::_loadFirst()
{
    _loading = true;
    _ring->show();
    _failed->hide();
    _empty->hide();
    ProjectService().getLogList(_projectId, 0, this, [this](QList<ProjectLog> page, const CallStatus &status) {
        _loading = false;
        _ring->hide();
        if (!status.ok()) {
            // A failed read is not "no history": it says so and offers another try.
            ReadFailedView::showErrorBar(status);
            _failed->setStatus(status);
            _failed->show();
            _scroll->hide();
            return;
        }
        _entries.clear();
        _append(page, 0);
        // Exactly one of the two is shown after a good read: the text for an empty history,
        // otherwise the list.
        _empty->setVisible(_entries.isEmpty());
        _scroll->setVisible(!_entries.isEmpty());
    });
}

DialogHandle ProjectLogDialog::open(QWidget *context, qint64 projectId)
{
    CommonDialogOptions frame;
    frame.title = QStringLiteral("项目日志");
    frame.maxWidth = kWidth;
    frame.maxHeight = kHeight;
    frame.showCloseButton = true;
    auto *body = new ProjectLogDialog(projectId);
    // The body is 560 x 500, 60 lower than the frame's greatest height.
    body->setFixedSize(kWidth, kHeight - 60);
    auto *dialog = new CommonDialog(body, frame);
    MyDialogOptions options;
    options.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, dialog, std::move(options));
}

// A list that fits has a maximum of 0, where 0 would already count as the end, so 0 is ruled out.
// With a maximum of 900, a value of 900 asks for more and 899 does not.
void ProjectLogDialog::_onScrolled(int value)
{
    if (value != 0 && value >= _scroll->verticalScrollBar()->maximum())
        loadMore();
}

void ProjectLogDialog::loadMore()
{
    if (_loading || _loadingMore)
        return;
    _loadingMore = true;
    // With 50 entries held the next read starts at 50, the first one not yet shown.
    const int from = int(_entries.size());
    ProjectService().getLogList(_projectId, from, this, [this](QList<ProjectLog> page, const CallStatus &status) {
        _loadingMore = false;
        // The entries shown stay; the next scroll to the end asks again.
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        _append(page, int(_entries.size()));
    });
}

// from is the place of the page's first entry in the whole history. Only place 0 is drawn as
// first, so a page added at 50 has no such row.
void ProjectLogDialog::_append(const QList<ProjectLog> &page, int from)
{
    for (int i = 0; i < page.size(); ++i) {
        _entries.append(page[i]);
        // Inserts before the trailing stretch: with 50 rows the layout counts 51 items and the new
        // row goes in at 50.
        _rows->insertWidget(_rows->count() - 1, logEntryRow(page[i], from + i == 0));
    }
}

} // namespace vantrel
