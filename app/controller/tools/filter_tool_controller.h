#pragma once

#include "controller/tools/filter_base_controller.h"
#include "controller/tools/pick/local_photo.h"
#include "model/photo_draft.h"

#include <QList>

namespace vantrel {

// The extraction tool: names from a project's picks, from the pick tool's
// selection (with its folder as library and destination) or imported in the
// dialog; matched anywhere below the library by base name.
class FilterToolController : public FilterBaseController
{
    Q_OBJECT
public:
    struct Inputs
    {
        std::optional<QList<PhotoDraft>> projectPhotos;
        std::optional<LocalPhotoList> localPhotos;
        QString srcPath;
        QString desPath;
        std::optional<qint64> projectId;
        QString projectTitle;
    };

    FilterToolController(QWidget *context, Inputs inputs, QObject *parent = nullptr);
    ~FilterToolController() override;

    void onInit() override;
    void onReady() override;

    bool hasPhotoList() const { return _hasPhotoList; }
    bool hasProjectPhotos() const { return _hasProjectPhotos; }
    std::optional<qint64> projectId() const { return _projectId; }

    // Names from a text file: split at ",", "，" and line ends, trimmed, blanks dropped.
    void importTxt(const QString &file);
    // Names of photo files, each once.
    void importFiles(const QStringList &files);
    void resetData();

signals:
    // The first-use tips are to be shown.
    void tipsWanted();

protected:
    bool groupRules() const override { return false; }
    std::optional<QString> outputTitle() const override;
    ExtractionPlan makePlan() const override;
    BackendCall backendCall() const override;

private:
    QList<ExtractionPick> _photos;
    bool _hasPhotoList = false;
    bool _hasProjectPhotos = false;
    std::optional<qint64> _projectId;
    QString _projectTitle;
    QString _givenSrcPath;
};

} // namespace vantrel
