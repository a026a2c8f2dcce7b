#pragma once

// A finals tab for the viewer's tests: the shared tab base reading the
// project's finals, registered by the class name the viewer looks up.

#include "controller/photo/photo_tab_controller.h"
#include "service/photo_final_service.h"

namespace vantrel::standin {

class FinalController : public PhotoTabController
{
    Q_OBJECT
public:
    using PhotoTabController::PhotoTabController;

protected:
    void fetchPage(qint64 offset, qint64, QObject *context, Done<PhotoRecords> done) override
    {
        PhotoFinalService().getList(pid(), offset, context, [done](QList<PhotoFinal> page, const CallStatus &status) {
            PhotoRecords records;
            for (const PhotoFinal &photo : page)
                records.append(makePhotoRecord(photo));
            done(records, status);
        });
    }
};

} // namespace vantrel::standin
