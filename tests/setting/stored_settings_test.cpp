// A setting is read through its one declaration (StoredSettings) by the
// screen that shows it and by the code that acts on it: a value stored out
// of its range shows and acts as the same value, brought into the range.
#include "dialog_fixture.h"

#include "controller/photo/photo_upload_controller.h"
#include "controller/project_group/photo_splitter_controller.h"
#include "controller/upload/upload_controller.h"
#include "page/photo/uploading_dialog.h"
#include "page/project_group/photo_splitter_page.h"
#include "page/setting/upload_setting.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "platform/stored_settings.h"
#include "widget/my_drop_down_button.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {
namespace {

using StoredSettingsTest = test::DialogFixture;
using Json = nlohmann::ordered_json;

// What one reader of a setting holds once it has read the store: what its
// screen shows and what its code acts on.
struct Held
{
    // A reader that finds no label or slider reports -1 here. No row expects that number, so a
    // missing widget fails the comparison instead of passing unnoticed.
    int shown;
    int acted;
};

// Each row stores one raw value, runs its readers and compares both halves of Held with the number
// written in the row. Comparing with a fixed number, and not just shown with acted, also catches a
// screen and its code agreeing on a wrong value.
TEST_F(StoredSettingsTest, AValueStoredOutOfItsRangeShowsAndActsAsTheSameBoundedValue)
{
    using Reader = std::function<Held()>;
    // The upload tab's drop-down, and the limit the queue schedules by.
    const Reader uploadTab = [this] {
        // The tab is built inside the lambda, so it is made anew on each call, after the row's
        // value was stored, and nothing carries over from an earlier row.
        UploadSetting tab(page.get());
        tab.show();
        settle();
        const QLabel *title = tab.chooser()->findChild<QLabel *>();
        UploadController queue;
        // Text that is no number turns into 0 through toInt(), which no row expects either.
        return Held{title ? title->text().toInt() : -1, queue.limit()};
    };
    // A project's draft upload dialog: its slider, or its quality box, and
    // what its items are made with; the same for the group's member creation.
    const auto draftDialog = [this](bool quality, bool fast) {
        // The flags are captured by value because the returned reader runs later, from the row
        // table, when the parameters of this outer call are gone.
        return [this, quality, fast] {
            Project project;
            project.id = 1;
            // Type 3 is the project for which a stored quality of 100 is expected to stay 100;
            // with type 1 the same value is expected to become 85.
            project.type = fast ? 3 : 1;
            PhotoDraftUploadController controller(page.get(), project, std::nullopt, {});
            controller.onReady();
            UploadingDialog dialog(&controller, ControllerLease(), page.get());
            settle();
            if (quality) {
                const QComboBox *box = dialog.qualityBox();
                // A combo box has the index -1 while no entry is selected and then displays its
                // placeholder, so the number the user sees has to be read from there.
                const int shown = box->currentIndex() >= 0 ? box->currentData().toInt() : box->placeholderText().toInt();
                return Held{shown, controller.quality()};
            }
            return Held{dialog.sizeSlider()->value(), controller.size()};
        };
    };
    // Here the acted value is taken from the dialog itself, whereas the draft reader above asks
    // the controller.
    const auto splitterDialog = [this](bool quality) {
        return [this, quality] {
            ProjectGroup group;
            group.id = 1;
            PhotoSplitterController controller(group, QString(), {});
            SplitterUploadingDialog dialog(&controller, page.get());
            settle();
            if (quality) {
                const QComboBox *box = dialog.qualityBox();
                const int shown = box->currentIndex() >= 0 ? box->currentData().toInt() : box->placeholderText().toInt();
                return Held{shown, dialog.quality()};
            }
            const QSlider *slider = dialog.findChild<QSlider *>();
            return Held{slider ? slider->value() : -1, dialog.size()};
        };
    };
    // Both controllers are held through their common base, so the steps after the choice are the
    // same for finals and trailers.
    const auto finalOrTrailer = [this](bool finals) {
        return [this, finals] {
            Project project;
            project.id = 1;
            std::unique_ptr<PhotoUploadController> controller;
            if (finals)
                controller = std::make_unique<PhotoFinalUploadController>(page.get(), project, QStringList());
            else
                controller = std::make_unique<PhotoTrailerUploadController>(page.get(), project, QStringList());
            controller->onReady();
            // A size is shown below the original quality only.
            controller->changeQuality(finals ? 95 : 80);
            UploadingDialog dialog(controller.get(), ControllerLease(), page.get());
            settle();
            return Held{dialog.sizeSlider()->value(), controller->size()};
        };
    };

    // One stored value and the number that each listed reader must both show and act on.
    struct Row
    {
        const char *name;
        StoredKey key;
        Json stored;
        int held;
        QList<Reader> readers;
    };
    // Readers that share a stored key are listed together, so that one row checks the draft dialog
    // and the splitter dialog against the same value.
    const QList<Reader> uploads{uploadTab};
    const QList<Reader> draftSizes{draftDialog(false, false), splitterDialog(false)};
    const QList<Reader> draftQualities{draftDialog(true, false), splitterDialog(true)};
    // Whole numbers outside a range go to its nearest end: 20 uploads become 10, and so does 1e30,
    // while -3 becomes 1. A fraction or a text is not rounded or parsed but replaced by the
    // default, so "7" gives 5. Quality is a choice from a list and has no nearest end: 50 gives
    // 85.
    const Row rows[] = {
        {"uploads at once: 20", StoredKeys::taskNumSaveTime, 20, 10, uploads},
        {"uploads at once: 0", StoredKeys::taskNumSaveTime, 0, 1, uploads},
        {"uploads at once: -3", StoredKeys::taskNumSaveTime, -3, 1, uploads},
        {"uploads at once: beyond 64 bits", StoredKeys::taskNumSaveTime, 1e30, 10, uploads},
        {"uploads at once: a fraction", StoredKeys::taskNumSaveTime, 2.5, 5, uploads},
        {"uploads at once: a text", StoredKeys::taskNumSaveTime, "7", 5, uploads},
        {"uploads at once: 7", StoredKeys::taskNumSaveTime, 7, 7, uploads},
        {"draft size: 25", StoredKeys::draftCompressSize, 25, 20, draftSizes},
        {"draft size: 0", StoredKeys::draftCompressSize, 0, 1, draftSizes},
        {"draft size: 12", StoredKeys::draftCompressSize, 12, 12, draftSizes},
        {"draft quality: the original, not offered here", StoredKeys::draftCompressQuality, 100, 85, draftQualities},
        {"draft quality: none of the choices", StoredKeys::draftCompressQuality, 50, 85, draftQualities},
        {"draft quality: 96", StoredKeys::draftCompressQuality, 96, 96, draftQualities},
        {"draft quality: a fast project offers the original", StoredKeys::draftCompressQuality, 100, 100,
         {draftDialog(true, true)}},
        {"final size: 100", StoredKeys::finalCompressSize, 100, 40, {finalOrTrailer(true)}},
        {"final size: 2, below the slider", StoredKeys::finalCompressSize, 2, 4, {finalOrTrailer(true)}},
        {"trailer size: 30", StoredKeys::trailerCompressSize, 30, 20, {finalOrTrailer(false)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The value has to be in the store before a reader runs, as the readers build their
        // widgets and controllers from it.
        store().setValue(row.key, row.stored);
        for (const Reader &reader : row.readers) {
            const Held held = reader();
            EXPECT_EQ(held.shown, row.held);
            EXPECT_EQ(held.acted, row.held);
        }
        // Rows on other keys build the same dialogs, so a leftover draft size, for example, would
        // still be stored while the draft quality rows run.
        store().remove(row.key);
    }
}

} // namespace
} // namespace vantrel
