#pragma once

#include "controller/combo/showcase_editor_controller.h"
#include "model/json.h"
#include "model/photo_port.h"
#include "model/portfolio.h"
#include "model/portfolio_category.h"
#include "model/portfolio_tag.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The portfolio editor's state (registered under "id-" + the portfolio
// id): the record, the edited values, categories and tags, and the photos
// with their selection. While there are unsaved edits, a reload of the
// record (every "portfolioUpdated", also the upload queue's) refreshes only
// the cover and the photo count, so that "保存" sends what is on screen.
class PortfolioDetailController : public ShowcaseEditorController
{
    Q_OBJECT
public:
    explicit PortfolioDetailController(const Portfolio &portfolio);
    ~PortfolioDetailController() override;

    void onInit() override;

    qint64 portfolioId() const { return _portfolio.id; }
    const Portfolio &portfolio() const { return _portfolio; }
    QString recordTitle() const override { return _portfolio.title; }
    QString recordCover() const override;
    qint64 storedPhotoCount() const override { return _portfolio.photoCount; }
    QList<Choice> catChoices() const override;
    QList<Choice> tagChoices() const override;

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

    const QList<PortfolioCategory> &catList() const { return _catList; }
    const QList<PortfolioTag> &tagList() const { return _tagList; }
    const QList<PhotoPort> &photos() const { return _photos; }
    QList<PhotoPort> selectedPhotos() const;

    int photoCount() const override { return int(_photos.size()); }
    const ShowcasePhoto *photoAt(int index) const override;

    void loadPortfolio() { loadRecord(); }
    void loadCatList() override;
    void loadPhotos() override;

    // Name and description must not be blank: the message of the first that is.
    std::optional<QString> formRefusal() const;
    // The save form in its fixed key order.
    Json saveBody() const;
    void save(std::function<void(bool ok)> done = {}) override;

    // A custom mark under 200,000 bytes, jpg/jpeg/png: decoded, put, then
    // kept and shown; "水印上传失败" when the token, the decoding or the put
    // fails (the old key stays).
    void uploadWatermark(const QString &file, std::function<void(bool ok)> done = {});
    static QString watermarkKey(qint64 portfolioId, const QString &file, qint64 ms, int width, int height);

    void setCover(const PhotoPort &photo, std::function<void(bool ok)> done = {});
    void addPhotoItem(const PhotoPort &photo);
    // After a deletion elsewhere (the viewer): the selection goes, photos
    // and record are read again.
    void photosRemovedElsewhere();

private:
    void _initSetting();
    void _applyPortfolio(const Portfolio &portfolio);
    void _readRecord(quint64 generation) override;
    void _readTags(quint64 generation) override;
    void _clearTags() override { _tagList.clear(); }
    ShowcasePhoto *_photoRef(int index) override { return &_photos[index]; }
    void _sortPhotos() override;
    void _erasePhotos(const QList<qint64> &ids) override;
    void _sendReorder(qint64 movedId, qint64 targetId, Done<bool> done) override;
    void _sendReorderByName(Done<bool> done) override;
    void _sendRemove(const QList<qint64> &ids, Done<bool> done) override;
    void _emitUpdated() override;

    Portfolio _portfolio;
    // The record the settings form was last filled from; none after a save
    // (the form then holds what was typed, not what the backend stored).
    std::optional<Portfolio> _formSource;
    QList<PortfolioCategory> _catList;
    QList<PortfolioTag> _tagList;
    QList<PhotoPort> _photos;
};

} // namespace vantrel
