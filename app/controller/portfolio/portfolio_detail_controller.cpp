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

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

QString portfolioIdsText(const QList<qint64> &ids)
{
    return ServiceRules::joinIds(ids);
}

} // namespace

PortfolioDetailController::PortfolioDetailController(const Portfolio &portfolio) : _portfolio(portfolio)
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

void PortfolioDetailController::onClose()
{
    for (EventBus::ListenerId id : _listeners)
        bus().off(id);
    _listeners.clear();
    ++_portfolioGeneration;
    ++_tagGeneration;
    ++_photoGeneration;
}

void PortfolioDetailController::markEdited()
{
    if (_isEdited)
        return;
    _isEdited = true;
    emit editedChanged(true);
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

bool PortfolioDetailController::isSelected(int index) const
{
    return index >= 0 && index < _photos.size() && _selectedIds.contains(_photos[index].id);
}

// --- reads ---------------------------------------------------------------------

void PortfolioDetailController::loadPortfolio()
{
    const quint64 generation = ++_portfolioGeneration;
    PortfolioService().getInfo(_portfolio.id, this,
                               [this, generation](std::optional<Portfolio> portfolio, const CallStatus &) {
                                   if (generation != _portfolioGeneration)
                                       return;
                                   _applyPortfolio(portfolio.value_or(_portfolio));
                               });
}

void PortfolioDetailController::_applyPortfolio(const Portfolio &portfolio)
{
    if (_isEdited && !_isLoading) {
        // Unsaved edits stay as typed; the record's cover and count follow.
        _portfolio.cover = portfolio.cover;
        _portfolio.photoCount = portfolio.photoCount;
        _portfolio.size = portfolio.size;
        emit changed();
        return;
    }
    _portfolio = portfolio;
    _initSetting();
    if (!_catIds.isEmpty())
        _loadTags();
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
    _catIds.clear();
    for (const PortfolioCategory &cat : p.cats)
        _catIds << cat.id;
    _tagIds.clear();
    for (const PortfolioTag &tag : p.tags)
        _tagIds << tag.id;
}

void PortfolioDetailController::_loadTags()
{
    const quint64 generation = ++_tagGeneration;
    if (_catIds.isEmpty()) {
        _tagList.clear();
        emit changed();
        return;
    }
    PortfolioTagService().getListByCats(_catIds, this, [this, generation](QList<PortfolioTag> tags, const CallStatus &) {
        if (generation != _tagGeneration)
            return;
        _tagList = std::move(tags);
        emit changed();
    });
}

void PortfolioDetailController::loadCatList()
{
    PortfolioCategoryService().getList(this, [this](QList<PortfolioCategory> cats, const CallStatus &) {
        _catList = std::move(cats);
        emit changed();
    });
}

void PortfolioDetailController::loadPhotos()
{
    const quint64 generation = ++_photoGeneration;
    PhotoPortService().getList(_portfolio.id, 0, photoLimit, this,
                               [this, generation](QList<PhotoPort> photos, const CallStatus &) {
                                   if (generation != _photoGeneration)
                                       return;
                                   _photos = std::move(photos);
                                   _keepSelection();
                                   emit photosChanged();
                               });
}

void PortfolioDetailController::_keepSelection()
{
    // The selection is held by id: only photos still in the list stay chosen.
    QList<qint64> kept;
    for (qint64 id : std::as_const(_selectedIds))
        if (std::any_of(_photos.cbegin(), _photos.cend(), [id](const PhotoPort &p) { return p.id == id; }))
            kept << id;
    _selectedIds = std::move(kept);
}

void PortfolioDetailController::changeCategory(qint64 id)
{
    if (_catIds.contains(id))
        _catIds.removeAll(id);
    else
        _catIds.append(id);
    markEdited();
    _loadTags();
    emit changed();
}

void PortfolioDetailController::changeTag(qint64 id)
{
    if (_tagIds.contains(id))
        _tagIds.removeAll(id);
    else
        _tagIds.append(id);
    markEdited();
    emit changed();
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
    body["cats"] = portfolioIdsText(_catIds).toStdString();
    // Ticked tags of an unticked category stay ticked but are not sent.
    QList<qint64> tags;
    for (const PortfolioTag &tag : _tagList)
        if (_tagIds.contains(tag.id))
            tags << tag.id;
    body["tags"] = portfolioIdsText(tags).toStdString();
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
    if (_saving || !hasPermission(PermissionKeys::managePortfolio, true)) {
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
    QList<qint64> filed;
    for (const PortfolioCategory &cat : _portfolio.cats)
        filed << cat.id;
    const QString before = portfolioIdsText(filed);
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
        _isEdited = false;
        emit editedChanged(false);
        emit changed();
        QList<qint64> returned;
        for (const PortfolioCategory &cat : saved->cats)
            returned << cat.id;
        bus().emitEvent(Events::portfolioUpdated, _portfolio.id);
        // The filing changed (set or order), or the backend filed it
        // otherwise than sent: the lists read their categories again.
        const QString after = portfolioIdsText(returned);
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
    const std::optional<QSize> size = ShowcaseMarkUpload::check(file);
    if (!size) {
        if (done)
            done(false);
        return;
    }
    const QString key =
        watermarkKey(_portfolio.id, file, Clock::now().toMSecsSinceEpoch(), size->width(), size->height());
    ShowcaseMarkUpload::put(this, _storageSetup, file, key, [this, file, done](std::optional<QString> stored) {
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

void PortfolioDetailController::select(int index)
{
    if (index < 0 || index >= _photos.size())
        return;
    _selectedIds = {_photos[index].id};
    emit photosChanged();
}

void PortfolioDetailController::selectMulti(int index)
{
    if (index < 0 || index >= _photos.size())
        return;
    const qint64 id = _photos[index].id;
    if (_selectedIds.contains(id))
        _selectedIds.removeAll(id);
    else
        _selectedIds << id;
    emit photosChanged();
}

void PortfolioDetailController::selectContinuously(int index)
{
    int last = -1;
    for (int i = 0; i < _photos.size(); ++i)
        if (_selectedIds.contains(_photos[i].id))
            last = i;
    if (last < 0)
        selectRange(0, index);
    else if (index >= last)
        selectRange(last, index);
    else
        selectRange(index, last);
}

void PortfolioDetailController::selectAll()
{
    _selectedIds.clear();
    for (const PhotoPort &photo : std::as_const(_photos))
        _selectedIds << photo.id;
    emit photosChanged();
}

void PortfolioDetailController::selectRange(int first, int last)
{
    _selectedIds.clear();
    for (int i = std::max(0, first); i <= last && i < _photos.size(); ++i)
        _selectedIds << _photos[i].id;
    emit photosChanged();
}

void PortfolioDetailController::reorder(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= _photos.size() || to >= _photos.size())
        return;
    if (!hasPermission(PermissionKeys::managePortfolio, true))
        return;
    const auto before = ShowcaseOrder::snapshot(_photos);
    const qint64 movedId = _photos[from].id;
    const qint64 targetId = _photos[to].id;
    ShowcaseOrder::move(_photos, from, to);
    emit photosChanged();
    PhotoPortService().reorder(_portfolio.id, movedId, targetId, this, [this, before](bool ok, const CallStatus &) {
        if (ok)
            return;
        // Refused: the numbers go back by id; photos added meanwhile stay.
        ShowcaseOrder::restore(_photos, before);
        emit photosChanged();
    });
}

void PortfolioDetailController::reorderToTop(qint64 photoId)
{
    for (int i = 0; i < _photos.size(); ++i)
        if (_photos[i].id == photoId) {
            if (i > 0)
                reorder(i, 0);
            return;
        }
}

void PortfolioDetailController::reorderByName(std::function<void()> done)
{
    if (!hasPermission(PermissionKeys::managePortfolio, true)) {
        if (done)
            done();
        return;
    }
    PhotoPortService().reorderByName(_portfolio.id, this, [this, done](bool, const CallStatus &) {
        loadPhotos();
        if (done)
            done();
    });
}

void PortfolioDetailController::deleteSelected(std::function<void(bool ok)> done)
{
    const auto finish = [done](bool ok) {
        if (done)
            done(ok);
    };
    const DialogHandle loading = ViewUtil::showLoading();
    if (_selectedIds.isEmpty()) {
        ViewUtil::hideLoading(loading);
        finish(false);
        return;
    }
    if (!hasPermission(PermissionKeys::managePortfolio, true)) {
        ViewUtil::hideLoading(loading);
        finish(false);
        return;
    }
    const QList<qint64> ids = _selectedIds;
    PhotoPortService().remove(_portfolio.id, ids, this, [this, ids, loading, finish](bool ok, const CallStatus &) {
        ViewUtil::hideLoading(loading);
        if (!ok) {
            finish(false);
            return;
        }
        _selectedIds.clear();
        _photos.erase(std::remove_if(_photos.begin(), _photos.end(),
                                     [&ids](const PhotoPort &p) { return ids.contains(p.id); }),
                      _photos.end());
        emit photosChanged();
        bus().emitEvent(Events::portfolioUpdated, _portfolio.id);
        bus().emitEvent(Events::storageUpdated);
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("已删除"), InfoBarSeverity::success);
        finish(true);
    });
}

void PortfolioDetailController::setCover(const PhotoPort &photo, std::function<void(bool ok)> done)
{
    const auto finish = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (!hasPermission(PermissionKeys::managePortfolio, true)) {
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
    if (std::any_of(_photos.cbegin(), _photos.cend(), [&](const PhotoPort &p) { return p.id == photo.id; }))
        return;
    _photos.prepend(photo);
    emit photosChanged();
}

void PortfolioDetailController::photosRemovedElsewhere()
{
    _selectedIds.clear();
    emit photosChanged();
    loadPhotos();
    loadPortfolio();
}

bool PortfolioDetailController::hasPermission(PermissionKey key, bool report) const
{
    return ShowcaseAccess::check(_permissionTest, key, report);
}

} // namespace vantrel
