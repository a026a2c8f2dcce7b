/*
 * Lets the user switch background music on, choose a song and play it, while the choice itself
 * lives in SettingStateController. Clicks go through switchMusic(), chooseSong() and playSong() to
 * the controller, and its stateChanged signal runs _sync(), which updates the switch, the list or
 * failure view, and the rows. A row's position is also its index in the controller's musicList, so
 * _sync() has _buildRows() match the rows to the list before it marks the chosen one.
 */
#include "page/setting/music_setting.h"

#include "controller/setting/setting_state_controller.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_rows.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace vantrel {

namespace {

// One song: a note, the title cut with an ellipsis (accent and a check mark
// when chosen), framed in the accent when chosen, and a round play button.
class MusicSongRow : public QWidget
{
public:
    MusicSongRow(const QString &title, std::function<void()> onChoose, std::function<void()> onPlay)
        : _title(title), _onChoose(std::move(onChoose))
    {
        setObjectName(QStringLiteral("musicSongRow"));
        setFixedHeight(MusicSetting::kRowHeight);
        setCursor(Qt::PointingHandCursor);
        setToolTip(title);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 12, 0);
        row->addStretch(1);
        _play = new QToolButton;
        _play->setObjectName(QStringLiteral("musicPlayButton"));
        _play->setFixedSize(26, 26);
        _play->setCursor(Qt::PointingHandCursor);
        _play->setToolTip(QStringLiteral("播放"));
        _play->setText(QStringLiteral("\u25B6"));
        _play->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; %2 font-size: 10px; padding-left: 2px; }"
                                            "QToolButton:hover { %3 }")
                                 .arg(Theme::css(Theme::pageBackground()), Theme::fillStyle(Theme::whiteAt(0.85), 13),
                                      Theme::fillStyle(Theme::text())));
        // The button takes a left press on itself, so playing a song does not also choose it. The
        // button is the connection's context, which ends the callback along with it.
        QObject::connect(_play, &QToolButton::clicked, _play, [onPlay = std::move(onPlay)] {
            if (onPlay)
                onPlay();
        });
        row->addWidget(_play);
    }

    void setChosen(bool chosen)
    {
        // _sync() calls this on every row after every state change, so only rows whose state
        // really differs are repainted.
        if (chosen == _chosen)
            return;
        _chosen = chosen;
        setProperty("chosen", chosen);
        update();
    }
    QToolButton *play() const { return _play; }

protected:
    // A click counts on release and only inside the row, so dragging off before letting go cancels
    // it.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onChoose)
            _onChoose();
        e->accept();
    }
    // Accepted so that the press stops here and does not travel on to the widgets behind the row.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset keeps the one pixel frame inside the widget and sharp on the pixel
        // grid.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(_chosen ? QPen(Theme::accent(), 1) : Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, _chosen ? 12 : 16));
        p.drawRoundedRect(box, 6, 6);
        const QColor colour = _chosen ? Theme::accent() : QColor(Qt::white);
        p.setPen(colour);
        QFont note = Theme::font(16);
        p.setFont(note);
        p.drawText(QRect(12, 0, 22, height()), Qt::AlignCenter, QStringLiteral("\u266A"));
        p.setFont(Theme::font(14));
        const int left = 44;
        // Room left for the title beside the margin, the play button and a gap. A row 400 wide has
        // 400 - 44 - 12 - 26 - 20 = 298, and 276 when chosen, since the check mark needs its own
        // 22.
        const int room = width() - left - 12 - _play->width() - 20 - (_chosen ? 22 : 0);
        // A very narrow row can make the room negative, so the width is held at zero or above.
        const QString shown = p.fontMetrics().elidedText(_title, Qt::ElideRight, std::max(0, room));
        p.drawText(QRect(left, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        if (_chosen) {
            // The check mark after the title.
            const qreal x = left + p.fontMetrics().horizontalAdvance(shown) + 8;
            const qreal y = height() / 2.0;
            QPainterPath tick;
            tick.moveTo(x, y);
            tick.lineTo(x + 4, y + 4);
            tick.lineTo(x + 11, y - 4);
            p.setPen(QPen(Theme::accent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    }

private:
    QString _title;
    bool _chosen = false;
    std::function<void()> _onChoose;
    QToolButton *_play = nullptr;
};

} // namespace

MusicSetting::MusicSetting(SettingStateController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("musicSetting"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(SettingRows::kSpacing);
    _switch = new SettingSwitch;
    _switch->setObjectName(QStringLiteral("musicSwitch"));
    // The switch only reports the wish. Its position is set in _sync() from the controller's
    // state.
    connect(_switch, &SettingSwitch::requested, this, &MusicSetting::switchMusic);
    column->addWidget(SettingForm::heading(QStringLiteral("选片时播放背景音乐："), {}, _switch));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    auto *content = new QWidget;
    _listColumn = new QVBoxLayout(content);
    _listColumn->setContentsMargins(0, 0, 8, 0);
    _listColumn->setSpacing(6);
    // The stretch stays last and pushes the rows to the top; _buildRows() inserts in front of it.
    _listColumn->addStretch(1);
    scroll->setWidget(content);
    _list = scroll;
    column->addWidget(scroll, 1);
    _failed = new ReadFailedView([this] {
        if (_controller)
            _controller->loadMusicList();
    });
    _failed->hide();
    column->addWidget(_failed, 1);
    // With the list hidden (music off) the room below the switch row stays
    // empty: the row keeps its place at the top.
    column->addStretch(0);

    if (controller)
        connect(controller, &SettingStateController::stateChanged, this, &MusicSetting::_sync);
    _sync();
}

MusicSetting::~MusicSetting() = default;

bool MusicSetting::showsList() const
{
    // Asks whether the list would be seen if this widget were, so the answer is right before the
    // pane itself is shown.
    return _list->isVisibleTo(this);
}

void MusicSetting::switchMusic(bool on)
{
    // The lock is checked here as well as by disabling the switch, because this method can be
    // called directly.
    if (!_controller || _controller->isLocked())
        return;
    _controller->edit([on](SettingState &state) {
        state.musicCheck = on;
        // Switching either way drops the chosen song, so turning the music on again starts with
        // none chosen.
        state.selectedMusic.reset();
    });
}

void MusicSetting::chooseSong(int index)
{
    if (!_controller || index < 0 || index >= _controller->state().musicList.size())
        return;
    // Copied out of the list first, so that the edit works with a value of its own and not with a
    // reference into the state it is changing.
    const BackMusic song = _controller->state().musicList[index];
    _controller->edit([song](SettingState &state) { state.selectedMusic = song; });
}

void MusicSetting::playSong(int index)
{
    if (_controller && index >= 0 && index < _controller->state().musicList.size())
        _controller->musicOnTap(_controller->state().musicList[index]);
}

// Brings the rows in line with the song list and leaves them alone if the ids and their order are
// unchanged. Going from ids 3, 7 to 7, 3 rebuilds them. Needs a live controller, which _sync()
// checks for.
void MusicSetting::_buildRows()
{
    const QList<BackMusic> &songs = _controller->state().musicList;
    QList<qint64> ids;
    for (const BackMusic &song : songs)
        ids << song.id;
    // Choosing a song leaves the ids as they were, so the clicked row is not deleted while its own
    // mouse handler is still running.
    if (ids == _builtFor && _rows.size() == songs.size())
        return;
    qDeleteAll(_rows);
    _rows.clear();
    for (int i = 0; i < songs.size(); ++i) {
        auto *row = new MusicSongRow(
            songs[i].title, [this, i] { chooseSong(i); }, [this, i] { playSong(i); });
        // The callbacks hold the index, not the song. It stays right because a change of ids or
        // order replaces all rows.
        _listColumn->insertWidget(i, row);
        _rows << row;
    }
    _builtFor = ids;
}

void MusicSetting::_sync()
{
    // _controller becomes null when the controller is destroyed; the widgets then keep what they
    // last showed.
    if (!_controller)
        return;
    const SettingState &s = _controller->state();
    _switch->setOn(s.musicCheck);
    _switch->setEnabled(!_controller->isLocked());
    // Songs that could not be read are no empty list to choose from.
    const bool failed = _controller->musicFailed() && s.musicList.isEmpty();
    // With music on, a failed read shows the failure view only if there are no songs. Songs read
    // earlier stay listed, and with music off both views are hidden.
    _list->setVisible(s.musicCheck && !failed);
    _failed->setVisible(s.musicCheck && failed);
    _failed->setStatus(_controller->musicStatus());
    _buildRows();
    // The match is by id, so a selected song that is not in the list marks no row.
    for (int i = 0; i < _rows.size(); ++i)
        static_cast<MusicSongRow *>(_rows[i])
            ->setChosen(s.selectedMusic && i < s.musicList.size() && s.musicList[i].id == s.selectedMusic->id);
}

} // namespace vantrel
