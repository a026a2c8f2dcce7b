#pragma once

#include "controller/combo/showcase_record_editor.h"
#include "model/json.h"
#include "model/photo_port.h"
#include "model/portfolio.h"
#include "model/portfolio_category.h"
#include "model/portfolio_tag.h"
#include "service/photo_port_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_tag_service.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

struct PortfolioEditorKind
{
    using Photo = PhotoPort;
    using Category = PortfolioCategory;
    using Tag = PortfolioTag;
    using PhotoService = PhotoPortService;
    using CategoryService = PortfolioCategoryService;
    using TagService = PortfolioTagService;
    static constexpr EventName updated = Events::portfolioUpdated;
    static constexpr EventName uploaded = Events::uploadPortSuccess;
    static QString uploadOwnerKey() { return QStringLiteral("portfolioId"); }
};

// The portfolio editor's state (registered under "id-" + the portfolio
// id): the record, the edited values, categories and tags, and the photos
// with their selection. While there are unsaved edits, a reload of the
// record (every "portfolioUpdated", also the upload queue's) refreshes only
// the cover and the photo count, so that "保存" sends what is on screen.
class PortfolioDetailController : public ShowcaseRecordEditor<PortfolioEditorKind>
{
    Q_OBJECT
public:
    explicit PortfolioDetailController(const Portfolio &portfolio);
    ~PortfolioDetailController() override;

    qint64 portfolioId() const { return _portfolio.id; }
    const Portfolio &portfolio() const { return _portfolio; }
    QString recordTitle() const override { return _portfolio.title; }
    QString recordCover() const override;
    qint64 storedPhotoCount() const override { return _portfolio.photoCount; }

    // The edited values (the settings view writes them and calls markEdited).
    QString title;
    QString desc;
    bool watermarkCheck = false;
    qint64 watermarkType = 1;
    qint64 watermarkOpacity = 30;
    QString watermarkFile;           // shown in the sample once stored
    std::optional<QString> watermark; // key of a mark uploaded in this editor
    bool captureCheck = false;
    bool publicCheck = true;
    bool downEnable = false;
    qint64 displayMode = 1;
    // The switch off forgets the uploaded mark and puts type and opacity back.
    void setWatermarkCheck(bool on);

    QList<PhotoPort> selectedPhotos() const;

    void loadPortfolio() { loadRecord(); }

    // Name and description must not be blank: the message of the first that is.
    std::optional<QString> formRefusal() const;
    // The save form in its fixed key order.
    Json saveBody() const;
    void save(Ended done = {}) override;

    static QString watermarkKey(qint64 portfolioId, const QString &file, qint64 ms, int width, int height);

    // The portfolio is read again after it ("portfolioUpdated").
    void setCover(const PhotoPort &photo, Ended done = {});

private:
    void _initSetting();
    void _applyPortfolio(const Portfolio &portfolio);
    void _readRecord(quint64 generation) override;
    qint64 _ownerId() const override { return _portfolio.id; }
    QString _markKey(const QString &file, qint64 ms, const QSize &size) const override;
    void _keepMark(const QString &key, const QString &file) override;

    Portfolio _portfolio;
    // The record the settings form was last filled from; none after a save
    // (the form then holds what was typed, not what the backend stored).
    std::optional<Portfolio> _formSource;
};

} // namespace vantrel
