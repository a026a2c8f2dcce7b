#pragma once

#include "model/back_music.h"
#include "model/photos_pack.h"
#include "model/project_setting_tag.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// Every editable item of a project's settings pane or of the preset dialog.
// The sections read and write these fields only through their controller
// (SettingStateController). Texts are what the boxes hold; amounts typed in
// yuan are kept as text and turned into cents when saved.
struct SettingState
{
    // Picking ("选片设置")
    int mode = 1;                     // picking mode; passes through unchanged (projects only)
    QString title;                    // the preset's name (presets only)
    QString basicServiceNum;          // box: photos that may be picked free
    bool addSettingOpen = false;      // customers may add photos
    QString extraPhotoPrice;          // box: yuan per extra photo
    QList<PhotosPack> packs;          // add-on photo packs, in display order
    int packMultiple = 0;             // 1: several packs may be bought
    bool timeLimitCheck = false;      // picking deadline on
    QString timeLimitDate;            // box "yyyy-MM-dd" (projects only)
    QString timeLimitTime;            // box "HH:mm" (projects only)
    QString timeLimitDays;            // box: days after creation (presets only)
    int submitWho = 1;                // 1 only the main picker submits, 2 any picker
    int canApplyOwner = 1;            // 1: pickers may apply to become the main picker

    // Security ("安全设置")
    bool watermarkCheck = false;      // watermark over the photos
    int watermarkType = 1;            // 1 centred, 2 tiled
    int watermarkOpacity = 30;        // percent, 0 to 100
    QString defaultWatermarkUrl;      // the CDN's default watermark image (preview)
    QString watermarkFile;            // the picked local image, empty for none (preview)
    std::optional<QString> watermark; // object key of the uploaded image; none: nothing uploaded
    bool captureCheck = false;        // screenshot protection
    bool pwdCheck = false;            // picking password on (preset: projects get a random one)
    QString pwd;                      // box: picking password (projects only)
    bool limitCheck = false;          // limit on the number of pickers
    QString limit;                    // box: most pickers

    // Tags and remarks ("标签备注")
    bool remarkCheck = false;         // customers may write remarks
    QList<ProjectSettingTag> tagsNew; // tags customers may put on photos; a count is never below 1
    bool tagsCheck = true;            // customers may tag photos

    // Background music ("背景音乐")
    bool musicCheck = false;              // music on
    QList<BackMusic> musicList;           // the backend's songs
    std::optional<BackMusic> selectedMusic; // the chosen song

    // Delivery ("交付设置")
    bool downEnable = false;          // negatives may be downloaded
    int negativeDnWhichStatus = 5;    // 0 never, 3 after submit, 5 after finals uploaded, 6 after delivery, 99 any time
    int negativeDnWay = 1;            // 1 net-disk share link, 2 direct download with a password (presets: always 2)
    int negativeDnLimit = 1;          // 1 picked negatives, 2 all, 3 bought per photo
    int netDiskVendor = 1;            // 1 the supported net disk, 2 another (derived, not saved; projects only)
    QString negativeDnUrl;            // share link, whole (projects only)
    QString negativePwd;              // extraction code (way 1) or download password (way 2)
    QString negativePrice;            // box: yuan for the whole set of negatives
    QString negativeDnCount;          // box: negatives free of charge (range 3)
    QString negativeDnPhotoPrice;     // box: yuan per negative (range 3)
    QString finalPrice;               // box: yuan for the retouched photos
    int finalDnWhichStatus = 5;       // 5 after finals uploaded, 6 after delivery
    int finalContrast = 1;            // 1: retouched/negative comparison shown
};

// The sections of the settings, in the order of a standard project's tabs.
enum class SettingSection { Basic = 0, Download = 1, Remark = 2, Rights = 3, Music = 4 };

// A refused save: the message, whether it is the info bar's title (else its
// content), the section whose tab is shown, and for the preset dialog
// whether the bar shows on the dialog (else on the home page).
struct SettingCheck
{
    QString message;
    bool asTitle = false;
    SettingSection section = SettingSection::Basic;
    bool onDialog = false;
};

} // namespace vantrel
