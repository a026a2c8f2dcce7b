#include "controller/portfolio/portfolio_detail_controller.h"

#include "controller/combo/showcase_access.h"
#include "controller/combo/showcase_order.h"
#include "service/photo_port_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_service.h"
#include "service/portfolio_tag_service.h"
#include "service/service_rules.h"
#include "utils/clock.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QSize>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

template <class Item> QList<qint64> idsOf(const QList<Item> &items)
{
    QList<qint64> ids;
    for (const Item &item : items)
        ids << item.id;
    return ids;
}

// Whether the two records fill the settings form alike.
bool sameForm(const Portfolio &a, const Portfolio &b)
{
    return a.title == b.title && a.desc == b.desc && a.watermark == b.watermark && a.watermarkType == b.watermarkType
           && a.watermarkOpacity == b.watermarkOpacity && a.statusCapture == b.statusCapture
           && a.displayMode == b.displayMode && a.isPublic == b.isPublic && a.downEnable == b.downEnable
           && idsOf(a.cats) == idsOf(b.cats) && idsOf(a.tags) == idsOf(b.tags);
}

} // namespace

PortfolioDetailController::PortfolioDetailController(const Portfolio &portfolio)
    : ShowcaseEditorController(PermissionKeys::managePortfolio), _portfolio(portfolio)
{
    _initSetting();
}

PortfolioDetailController::~PortfolioDetailController() = default;

void PortfolioDetailController::onInit()
{
    _listeners.push_back(bus().on(Events::portfolioUpdated, [this](const QVariant &id) {
        if (id.isValid() && id.toLongLong() == _portfolio.id)
            loadPortfolio();
    }, this));
    _listeners.push_back(bus().on(Events::uploadPortSuccess, [this](const QVariant &argument) {
        const QVariantMap map = argument.toMap();
        if (map.value(QStringLiteral("portfolioId")).toLongLong() != _portfolio.id)
            return;
        const QVariant photo = map.value(QStringLiteral("photo"));
        if (photo.canConvert<PhotoPort>())
            addPhotoItem(photo.value<PhotoPort>());
    }, this));
    loadPortfolio();
    loadCatList();
    loadPhotos();
}

void PortfolioDetailController::setWatermarkCheck(bool on)
{
    watermarkCheck = on;
    if (!on) {
        watermarkFile.clear();
        watermark.reset();
        watermarkType = 1;
        watermarkOpacity = 30;
    }
    markEdited();
    emit changed();
}

QList<PhotoPort> PortfolioDetailController::selectedPhotos() const
{
    QList<PhotoPort> chosen;
    for (qint64 id : _selectedIds)
        for (const PhotoPort &photo : _photos)
            if (photo.id == id) {
                chosen << photo;
                break;
            }
    return chosen;
}

const ShowcasePhoto *PortfolioDetailController::photoAt(int index) const
{
    return index >= 0 && index < _photos.size() ? &_photos[index] : nullptr;
}

QString PortfolioDetailController::recordCover() const
{
    return _portfolio.firstCover();
}

QList<ShowcaseEditorController::Choice> PortfolioDetailController::catChoices() const
{
    QList<Choice> choices;
    for (const PortfolioCategory &cat : _catList)
        choices.append({cat.id, cat.title});
    return choices;
}

QList<ShowcaseEditorController::Choice> PortfolioDetailController::tagChoices() const
{
    QList<Choice> choices;
    for (const PortfolioTag &tag : _tagList)
        choices.append({tag.id, tag.title});
    return choices;
}

// --- reads ---------------------------------------------------------------------

void PortfolioDetailController::_readRecord(quint64 generation)
{
    PortfolioService().getInfo(_portfolio.id, this,
                               [this, generation](std::optional<Portfolio> portfolio, const CallStatus &status) {
                                   if (!_isCurrent(generation))
                                       return;
                                   // Nothing of a record that could not be read reaches the form.
                                   if (_partRead(Part::record, portfolio || !status.ok() ? status
                                                                                         : CallStatus::malformedRead()))
                                       _applyPortfolio(*portfolio);
                                   _recordRead();
                               });
}

void PortfolioDetailController::_applyPortfolio(const Portfolio &portfolio)
{
    if (_isEdited && !_isLoading && _formRead) {
        // Unsaved edits stay as typed; the record's cover and count follow.
        _portfolio.cover = portfolio.cover;
        _portfolio.photoCount = portfolio.photoCount;
        _portfolio.size = portfolio.size;
        emit changed();
        return;
    }
    if (!_isLoading && _formSource && sameForm(*_formSource, portfolio)) {
        // A read for the count and cover (each flush of the upload queue
        // brings one) keeps the form as built: rebuilding it would stall
        // the window at every flush.
        _portfolio = portfolio;
        emit changed();
        return;
    }
    _portfolio = portfolio;
    _formSource = portfolio;
    _initSetting();
    if (!_catIds.isEmpty())
        _loadTags();
    _formRead = true;
    _isLoading = false;
    emit formReloaded();
    emit changed();
}

void PortfolioDetailController::_initSetting()
{
    const Portfolio &p = _portfolio;
    title = p.title;
    desc = p.desc.value_or(QString());
    // The mark's fields come only from a record that has one.
    if (p.watermark && !p.watermark->isEmpty()) {
        watermarkCheck = true;
        watermarkType = p.watermarkType == 2 ? 2 : 1;
        watermarkOpacity = std::clamp<qint64>(p.watermarkOpacity, 0, 100);
    }
    captureCheck = p.statusCapture > 0;
    publicCheck = p.isPublic > 0;
    downEnable = p.downEnable > 0;
    displayMode = p.displayMode == 2 ? 2 : 1;
    _catIds = idsOf(p.cats);
    _tagIds = idsOf(p.tags);
}

void PortfolioDetailController::_readTags(quint64 generation)
{
    PortfolioTagService().getListByCats(_catIds, this,
                                        [this, generation](QList<PortfolioTag> tags, const CallStatus &status) {
                                            if (!_isCurrentTags(generation))
                                                return;
                                            // The save sends the ticked tags that are listed.
                                            if (!_partRead(Part::tags, status))
                                                return;
                                            _tagList = std::move(tags);
                                            emit changed();
                                        });
}

void PortfolioDetailController::loadCatList()
{
    PortfolioCategoryService().getList(this, [this](QList<PortfolioCategory> cats, const CallStatus &status) {
        if (!_partRead(Part::categories, status))
            return;
        _catList = std::move(cats);
        emit changed();
    });
}

void PortfolioDetailController::loadPhotos()
{
    const quint64 generation = _nextPhotoGeneration();
    PhotoPortService().getList(_portfolio.id, 0, photoLimit, this,
                               [this, generation](QList<PhotoPort> photos, const CallStatus &status) {
                                   if (!_isCurrentPhotos(generation))
                                       return;
                                   if (!_partRead(Part::photos, status))
                                       return;
                                   _photos = std::move(photos);
                                   _keepSelection();
                                   emit photosChanged();
                               });
}

// --- save ------------------------------------------------------------------------

std::optional<QString> PortfolioDetailController::formRefusal() const
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("输入作品名称");
    if (desc.trimmed().isEmpty())
        return QStringLiteral("输入作品简介");
    return std::nullopt;
}

Json PortfolioDetailController::saveBody() const
{
    Json body = Json::object();
    body["id"] = _portfolio.id;
    body["title"] = title.trimmed().toStdString();
    body["desc"] = desc.trimmed().toStdString();
    body["watermarkCheck"] = watermarkCheck ? 1 : 0;
    body["captureCheck"] = captureCheck ? 1 : 0;
    body["publicCheck"] = publicCheck ? 1 : 0;
    body["downEnable"] = downEnable ? 1 : 0;
    body["displayMode"] = displayMode;
    body["cats"] = ServiceRules::joinIds(_catIds).toStdString();
    // Ticked tags of an unticked category stay ticked but are not sent.
    QList<qint64> tags;
    for (const PortfolioTag &tag : _tagList)
        if (_tagIds.contains(tag.id))
            tags << tag.id;
    body["tags"] = ServiceRules::joinIds(tags).toStdString();
    if (watermarkCheck) {
        body["watermarkType"] = watermarkType;
        body["watermarkOpacity"] = watermarkOpacity;
        if (watermark)
            body["watermark"] = watermark->toStdString();
    }
    return body;
}

void PortfolioDetailController::save(std::function<void(bool ok)> done)
{
    const auto finish = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (_saving || !mayManage() || _refusedUnread()) {
        finish(false);
        return;
    }
    if (const auto refusal = formRefusal()) {
        ViewUtil::showGlobalInfoBar({}, *refusal);
        finish(false);
        return;
    }
    const Json body = saveBody();
    const QString sentCats = QString::fromStdString(body["cats"].get<std::string>());
    const QString before = ServiceRules::joinIds(idsOf(_portfolio.cats));
    _saving = true;
    const DialogHandle loading = ViewUtil::showLoading();
    PortfolioService().save(body, this, [this, loading, sentCats, before, finish](std::optional<Portfolio> saved,
                                                                                   const CallStatus &) {
        _saving = false;
        ViewUtil::hideLoading(loading);
        if (!saved) {
            finish(false);
            return;
        }
        _portfolio = *saved;
        _formSource.reset();
        _saved();
        emit changed();
        bus().emitEvent(Events::portfolioUpdated, _portfolio.id);
        // The filing changed (set or order), or the backend filed it
        // otherwise than sent: the lists read their categories again.
        const QString after = ServiceRules::joinIds(idsOf(saved->cats));
        if (after != sentCats || after != before)
            bus().emitEvent(Events::catChanged);
        ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
        finish(true);
    });
}

// --- watermark -------------------------------------------------------------------

QString PortfolioDetailController::watermarkKey(qint64 portfolioId, const QString &file, qint64 ms, int width,
                                                int height)
{
    return QStringLiteral("image/watermark/portfolio-%1-%2-%3x%4-.%5")
        .arg(portfolioId)
        .arg(ms)
        .arg(width)
        .arg(height)
        .arg(QFileInfo(file).suffix());
}

void PortfolioDetailController::uploadWatermark(const QString &file, std::function<void(bool ok)> done)
{
    const qint64 id = _portfolio.id;
    const auto keyOf = [id, file](const QSize &size) {
        return watermarkKey(id, file, Clock::now().toMSecsSinceEpoch(), size.width(), size.height());
    };
    _putWatermark(file, keyOf, [this, file, done](std::optional<QString> stored) {
        // The mark shows once it is stored; a failure keeps the old key.
        if (stored) {
            watermark = *stored;
            watermarkFile = file;
            markEdited();
            emit changed();
        }
        if (done)
            done(stored.has_value());
    });
}

// --- photos ----------------------------------------------------------------------

void PortfolioDetailController::_sortPhotos()
{
    ShowcaseOrder::sort(_photos);
}

void PortfolioDetailController::_erasePhotos(const QList<qint64> &ids)
{
    _photos.erase(std::remove_if(_photos.begin(), _photos.end(),
                                 [&ids](const PhotoPort &p) { return ids.contains(p.id); }),
                  _photos.end());
}

void PortfolioDetailController::_sendReorder(qint64 movedId, qint64 targetId, Done<bool> done)
{
    PhotoPortService().reorder(_portfolio.id, movedId, targetId, this, std::move(done));
}

void PortfolioDetailController::_sendReorderByName(Done<bool> done)
{
    PhotoPortService().reorderByName(_portfolio.id, this, std::move(done));
}

void PortfolioDetailController::_sendRemove(const QList<qint64> &ids, Done<bool> done)
{
    PhotoPortService().remove(_portfolio.id, ids, this, std::move(done));
}

void PortfolioDetailController::_emitUpdated()
{
    bus().emitEvent(Events::portfolioUpdated, _portfolio.id);
}

void PortfolioDetailController::setCover(const PhotoPort &photo, std::function<void(bool ok)> done)
{
    const auto finish = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (!mayManage()) {
        finish(false);
        return;
    }
    const qint64 id = _portfolio.id;
    PortfolioService().setCover(photo.url, id, this, [id, finish](bool ok, const CallStatus &) {
        if (ok) {
            bus().emitEvent(Events::portfolioUpdated, id);
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("设置成功"), InfoBarSeverity::success);
        }
        finish(ok);
    });
}

void PortfolioDetailController::addPhotoItem(const PhotoPort &photo)
{
    // A reload may have brought it already.
    if (_holdsPhoto(photo.id))
        return;
    _photos.prepend(photo);
    _photoAdded();
}

void PortfolioDetailController::photosRemovedElsewhere()
{
    _selectedIds.clear();
    emit photosChanged();
    loadPhotos();
    loadPortfolio();
}

} // namespace vantrel
