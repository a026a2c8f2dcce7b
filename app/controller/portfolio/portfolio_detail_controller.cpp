/*
 * Keeps the settings form of one portfolio in step with its record and sends it back on save. A
 * read goes through `_readRecord` to `_applyPortfolio`, which keeps unsaved edits, swaps the
 * record under an unchanged form, or rebuilds the form with `_initSetting`. A save checks the
 * form, builds the body and, once answered, clears `_formSource`, so that the next record applied
 * without edits fills the form anew. Changes in the categories are announced on the event bus for
 * the lists.
 */
#include "controller/portfolio/portfolio_detail_controller.h"

#include "controller/combo/showcase_access.h"
#include "service/portfolio_service.h"
#include "service/service_rules.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QSize>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// List order is kept, so comparing two results also tells a reordering.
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
    // Ids are compared in order: tags 1, 2 and 2, 1 count as different. Fields outside the form,
    // such as the photo count, are left out on purpose, since a change in them must not cause a
    // rebuild. A field added to the form belongs here too, or its new value from a read will not
    // show.
    return a.title == b.title && a.desc == b.desc && a.watermark == b.watermark && a.watermarkType == b.watermarkType
           && a.watermarkOpacity == b.watermarkOpacity && a.statusCapture == b.statusCapture
           && a.displayMode == b.displayMode && a.isPublic == b.isPublic && a.downEnable == b.downEnable
           && idsOf(a.cats) == idsOf(b.cats) && idsOf(a.tags) == idsOf(b.tags);
}

} // namespace

// Fills the form from the record at hand, so views have values before the first read.
// `_formSource` stays empty, which makes that read build the form in full.
PortfolioDetailController::PortfolioDetailController(const Portfolio &portfolio)
    : ShowcaseRecordEditor(PermissionKeys::managePortfolio), _portfolio(portfolio)
{
    _initSetting();
}

PortfolioDetailController::~PortfolioDetailController() = default;

void PortfolioDetailController::setWatermarkCheck(bool on)
{
    watermarkCheck = on;
    if (!on) {
        // Type 1 and opacity 30 are the fields' starting values, so switching on again begins as
        // in a new form. Switching on changes none of them.
        watermarkFile.clear();
        watermark.reset();
        watermarkType = 1;
        watermarkOpacity = 30;
    }
    markEdited();
    emit changed();
}

// Follows the order of the selection, not of the photos. Ids with no photo in `_photos` are
// skipped: 7 and 3 selected with photos 3 and 5 loaded gives photo 3.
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

QString PortfolioDetailController::recordCover() const
{
    return _portfolio.firstCover();
}

// --- reads ---------------------------------------------------------------------

void PortfolioDetailController::_readRecord(quint64 generation)
{
    PortfolioService().getInfo(_portfolio.id, this,
                               [this, generation](std::optional<Portfolio> portfolio, const CallStatus &status) {
                                   // Checked before anything else, so that an answer that is no
                                   // longer current changes neither the form nor the state of the
                                   // read. Past it, an answer that reports success without a
                                   // record is treated as malformed.
                                   if (!_isCurrent(generation))
                                       return;
                                   // Nothing of a record that could not be read reaches the form.
                                   if (_partRead(Part::record, portfolio || !status.ok() ? status
                                                                                         : CallStatus::malformedRead()))
                                       _applyPortfolio(*portfolio);
                                   // Runs after a failed read as well as a good one.
                                   _recordRead();
                               });
}

void PortfolioDetailController::_applyPortfolio(const Portfolio &portfolio)
{
    // Must come first: the steps below replace the record and may refill the form, which would
    // lose what was typed.
    if (_keepEditsOver(_portfolio, portfolio))
        return;
    if (!_isLoading && _formSource && sameForm(*_formSource, portfolio)) {
        // A read for the count and cover (each flush of the upload queue
        // brings one) keeps the form as built: rebuilding it would stall
        // the window at every flush.
        _portfolio = portfolio;
        // `formReloaded` is not sent on this path, as the form's values are still the same.
        emit changed();
        return;
    }
    _portfolio = portfolio;
    _formSource = portfolio;
    _initSetting();
    // Needs the category ids `_initSetting` has just set. Without a category no tags are asked
    // for.
    if (!_catIds.isEmpty())
        _loadTags();
    // Both flags are set before the signals, so that a slot called directly by them sees the form
    // as read.
    _formRead = true;
    _isLoading = false;
    emit formReloaded();
    emit changed();
}

// Copies the record into the form fields and sends no signal, since the constructor calls it too;
// `_applyPortfolio` tells the views afterwards.
void PortfolioDetailController::_initSetting()
{
    const Portfolio &p = _portfolio;
    title = p.title;
    desc = p.desc.value_or(QString());
    // The mark's fields come only from a record that has one.
    if (p.watermark && !p.watermark->isEmpty()) {
        watermarkCheck = true;
        // A type other than 2 falls back to 1, and the opacity is kept within 0 to 100, so a
        // stored 130 becomes 100.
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

// --- save ------------------------------------------------------------------------

std::optional<QString> PortfolioDetailController::formRefusal() const
{
    // Trimmed as in `saveBody`, so a name of blanks is refused instead of being sent as an empty
    // text.
    if (title.trimmed().isEmpty())
        return QStringLiteral("输入作品名称");
    if (desc.trimmed().isEmpty())
        return QStringLiteral("输入作品简介");
    return std::nullopt;
}

// Switches go out as 1 or 0, and the category and tag ids as one joined text each.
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
    body["tags"] = ServiceRules::joinIds(_listedTagIds()).toStdString();
    if (watermarkCheck) {
        body["watermarkType"] = watermarkType;
        body["watermarkOpacity"] = watermarkOpacity;
        // The key is sent when a mark was uploaded in this editor. Otherwise the field is left
        // out, not sent empty.
        if (watermark)
            body["watermark"] = watermark->toStdString();
    }
    return body;
}

void PortfolioDetailController::save(Ended done)
{
    if (_saveRefused(done))
        return;
    // The form is checked after `_saveRefused`, and nothing is sent when a text is missing; `done`
    // still hears of it through `_refuseHere`.
    if (const auto refusal = formRefusal()) {
        ViewUtil::showGlobalInfoBar({}, *refusal);
        _refuseHere(done);
        return;
    }
    const Json body = saveBody();
    // Taken from the body itself, so the later comparison is with what was really sent, even if
    // the form changes while the save is under way.
    const QString sentCats = QString::fromStdString(body["cats"].get<std::string>());
    // Taken before sending, because `stored` replaces `_portfolio`.
    const QString before = ServiceRules::joinIds(idsOf(_portfolio.cats));
    const auto stored = [this, sentCats, before](const Portfolio &saved) {
        _portfolio = saved;
        _formSource.reset();
        _saved();
        emit changed();
        // The filing changed (set or order), or the backend filed it
        // otherwise than sent: the lists read their categories again (the
        // portfolio itself is read on "portfolioUpdated").
        const QString after = ServiceRules::joinIds(idsOf(saved.cats));
        // Both tests are needed. With 1 filed, 2 sent and 1 stored again, the record looks
        // unchanged, yet it differs from what was sent and the lists must read again.
        if (after != sentCats || after != before)
            bus().emitEvent(Events::catChanged);
    };
    // Has no saved record to work from, so `_portfolio` stays as it was and the categories sent
    // stand in for those stored.
    const auto settled = [this, sentCats, before] {
        _formSource.reset();
        if (sentCats != before)
            bus().emitEvent(Events::catChanged);
    };
    PortfolioService().save(body, this, _saveAnswer<Portfolio>(stored, settled, std::move(done)));
}

// --- watermark -------------------------------------------------------------------

QString PortfolioDetailController::watermarkKey(qint64 portfolioId, const QString &file, qint64 ms, int width,
                                                int height)
{
    // Portfolio 7 at 1000 ms with a 200 by 100 "a.png" gives
    // "image/watermark/portfolio-7-1000-200x100-.png"; the dash before the dot is part of the key.
    // The suffix is put in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("image/watermark/portfolio-%1-%2-%3x%4-.%5")
        .arg(portfolioId)
        .arg(ms)
        .arg(width)
        .arg(height)
        .arg(QFileInfo(file).suffix());
}

QString PortfolioDetailController::_markKey(const QString &file, qint64 ms, const QSize &size) const
{
    return watermarkKey(_portfolio.id, file, ms, size.width(), size.height());
}

void PortfolioDetailController::_keepMark(const QString &key, const QString &file)
{
    // The key is what `saveBody` sends, while the file is for showing the sample. They are set
    // together so that both mean the same picture.
    watermark = key;
    watermarkFile = file;
}

// --- photos ----------------------------------------------------------------------

void PortfolioDetailController::setCover(const PhotoPort &photo, Ended done)
{
    if (!mayManage()) {
        _refuseHere(done);
        return;
    }
    // The record here is not touched; the new cover arrives with the next read. The bar tells the
    // ending before `done` hears it, and `done` may be empty.
    PortfolioService().setCover(photo.url, _portfolio.id, this, [done](const Written<NoData> &written) {
        DoneBar::tell(written.ending, {}, QStringLiteral("设置成功"));
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
