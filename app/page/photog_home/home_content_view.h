#pragma once

#include "service/call_status.h"
#include "service/write.h"

#include "platform/event_bus.h"
#include "model/combo_simple.h"
#include "model/home_swiper.h"
#include "model/photog_home.h"
#include "model/simple_portfolio.h"
#include "widget/dialog_handle.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace vantrel {

class ShowcaseTileGrid;
class ReadFailedView;
class ToggleSwitch;

// The tab "首页内容": quick reservation, the banners, the featured
// packages and the representative works. Each list keeps its add entry
// (id 0) first; what is saved leaves it out.
class HomePageContentView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxSwipers = 8;
    static constexpr int kMaxFeatured = 100;

    explicit HomePageContentView(QWidget *parent = nullptr);
    ~HomePageContentView() override;

    const std::optional<PhotogHome> &home() const { return _home; }
    const QList<HomeSwiper> &swipers() const { return _swipers; }
    const QList<ComboSimple> &combos() const { return _combos; }
    const QList<SimplePortfolio> &portfolios() const { return _portfolios; }
    bool comboEditing() const { return _comboEdit; }
    bool worksEditing() const { return _worksEdit; }
    ShowcaseTileGrid *swiperGrid() const { return _swiperGrid; }
    ShowcaseTileGrid *comboGrid() const { return _comboGrid; }
    ShowcaseTileGrid *worksGrid() const { return _worksGrid; }

    void loadPhotogHome(std::function<void()> done = {});
    void loadSwiperList(std::function<void()> done = {});
    void saveReservable(bool on, std::function<void(bool)> done = {});
    void addSwiper();
    void saveSwiper(const QVariantMap &map, std::optional<qint64> id, std::function<void(bool)> done = {});
    void removeSwiper(qint64 id, std::function<void(bool)> done = {});
    void reorderSwiper(int from, int to, std::function<void(bool)> done = {});
    void setComboEditing(bool on);
    void setWorksEditing(bool on);
    void reorderCombos(int from, int to);
    void reorderPortfolio(int from, int to);
    void deleteCombos(qint64 id);
    void deletePortfolios(qint64 id);
    void saveCombos(std::function<void(bool)> done = {});
    void saveWorks(std::function<void(bool)> done = {});
    void cancelCombosEdit();
    void cancelWorksEdit();
    void addCombos();
    void addWorks();

private:
    void _applyHome();
    // The page's sections, top down: the quick reservation switch, the
    // swipers, then the packages' and the portfolios' choice.
    void _addReservableRow(QVBoxLayout *column);
    void _addSwiperSection(QVBoxLayout *column);
    void _addShowcaseSection(QVBoxLayout *column, bool combos);
    void _refresh();
    void _refreshSwipers();
    void _refreshCombos();
    void _refreshWorks();
    void _saveFeatured(const char *key, const QString &json, bool combos, std::function<void(bool)> done);

    std::optional<PhotogHome> _home;
    QList<HomeSwiper> _swipers;
    QList<ComboSimple> _combos;
    QList<SimplePortfolio> _portfolios;
    bool _comboEdit = false;
    bool _worksEdit = false;
    quint64 _homeGeneration = 0;
    quint64 _swiperGeneration = 0;
    bool _homeReading = false;
    CallStatus _homeStatus = CallStatus::done();
    bool _swipersRead = false;
    CallStatus _swiperStatus = CallStatus::done();
    ReadFailedView *_homeFailed = nullptr;
    ReadFailedView *_swiperFailed = nullptr;
    EventBus::ListenerId _homeListener = 0;
    EventBus::ListenerId _swipersListener = 0;
    QStackedLayout *_stack = nullptr;
    ToggleSwitch *_reservable = nullptr;
    QLabel *_reservableText = nullptr;
    QLabel *_swiperHint = nullptr;
    ShowcaseTileGrid *_swiperGrid = nullptr;
    QLabel *_comboHint = nullptr;
    QWidget *_comboTools = nullptr;
    QPushButton *_comboBatch = nullptr;
    ShowcaseTileGrid *_comboGrid = nullptr;
    QLabel *_worksHint = nullptr;
    QWidget *_worksTools = nullptr;
    QPushButton *_worksBatch = nullptr;
    ShowcaseTileGrid *_worksGrid = nullptr;
};

// "编辑轮播图": one banner's cover and where it leads. "保存" puts a newly
// picked cover first and answers {"key", "targetType", "targetId"} to
// `save`, which reports whether the banner was saved: the dialog closes on
// success only, so a failed put or save keeps it open as it is.
class SwiperEditDialog : public QWidget
{
    Q_OBJECT
public:
    explicit SwiperEditDialog(std::optional<HomeSwiper> swiper, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, std::optional<HomeSwiper> swiper,
                             std::function<void(const QVariantMap &, std::function<void(bool)>)> save);

    void setCover(const QByteArray &jpeg);
    void pickCover();
    void setTarget(qint64 type, qint64 id, const QString &title);
    qint64 targetType() const { return _targetType; }
    QString targetText() const;
    void save();
    QVariantMap result() const;

signals:
    void saved(const QVariantMap &map);

private:
    void _refresh();

    std::optional<HomeSwiper> _swiper;
    QByteArray _cover;
    std::optional<QString> _key;
    qint64 _targetType = 0;
    std::optional<qint64> _targetId;
    QString _targetTitle;
    QWidget *_coverHost = nullptr;
    QPushButton *_target = nullptr;
};

} // namespace vantrel
