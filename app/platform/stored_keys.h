#pragma once

#include "platform/declared_name.h"

namespace vantrel {

struct StoredKeys;
using StoredKey = DeclaredName<StoredKeys>;

// Every key of the persistent key-value store, declared once. A feature
// that remembers something new adds its key here.
struct StoredKeys
{
    // The signed-in account.
    static constexpr StoredKey photog{"photog"};
    // The installation, written at every start.
    static constexpr StoredKey version{"version"};
    static constexpr StoredKey versionName{"versionName"};
    static constexpr StoredKey platform{"platform"};
    static constexpr StoredKey platformVersion{"platformVersion"};
    static constexpr StoredKey arch{"arch"};
    // The last sign-in's number, dialling prefix and account type.
    static constexpr StoredKey lastLoginMobileNum{"lastLoginMobileNum"};
    static constexpr StoredKey lastLoginMobileNumPrefix{"lastLoginMobileNumPrefix"};
    static constexpr StoredKey lastLoginType{"lastLoginType"};
    // The home page's side pane open or compact.
    static constexpr StoredKey isHomeDrawerOpen{"isHomeDrawerOpen"};
    // The project page's side pane open or compact, and its thumbnail-size
    // slider; shared by every project.
    static constexpr StoredKey isProjectDrawerOpen{"isProjectDrawerOpen"};
    static constexpr StoredKey sliderPosition{"sliderPosition"};
    // How many uploads run at a time.
    static constexpr StoredKey taskNumSaveTime{"taskNumSaveTime"};
    // The notices the user has closed.
    static constexpr StoredKey readNoticeIds{"readNoticeIds"};
    // The creation dialog: the common project names joined with ",", and
    // the project kind chosen last.
    static constexpr StoredKey commonProjectTitles{"commonProjectTitles"};
    static constexpr StoredKey createProjectType{"createProjectType"};

    // The photo upload dialogs: the compression quality and size chosen last,
    // per kind of photo.
    static constexpr StoredKey draftCompressQuality{"draftCompressQuality"};
    static constexpr StoredKey draftCompressSize{"draftCompressSize"};
    static constexpr StoredKey finalCompressQuality{"finalCompressQuality"};
    static constexpr StoredKey finalCompressSize{"finalCompressSize"};
    static constexpr StoredKey trailerCompressQuality{"trailerCompressQuality"};
    static constexpr StoredKey trailerCompressSize{"trailerCompressSize"};
    // The package upload dialog's compression quality and largest size.
    static constexpr StoredKey comboCompressQuality{"comboCompressQuality"};
    static constexpr StoredKey comboCompressSize{"comboCompressSize"};
    // The portfolio upload dialog's last quality and largest size.
    static constexpr StoredKey portCompressQuality{"portCompressQuality"};
    static constexpr StoredKey portCompressSize{"portCompressSize"};
    // The FTP receiver's port and user name as the user set them (the
    // password lives in the credential store).
    static constexpr StoredKey ftpPort{"ftpPort"};
    static constexpr StoredKey ftpUsername{"ftpUsername"};
    // The pick tool's markings: {"statusTags", "tags", "statusRemark"}.
    static constexpr StoredKey localSelectSetting{"localSelectSetting"};
    // The group projects pane's welcome tips were shown once.
    static constexpr StoredKey hasShowGroupTips{"hasShowGroupTips"};
    // The fast projects pane's welcome tips were shown once.
    static constexpr StoredKey hasShowFastTips{"hasShowFastTips"};
    // The extractions of picked files: the file kind chosen last (1 JPG,
    // 2 RAW), shared by the tool and the group's; the tool's tips shown once.
    static constexpr StoredKey filterToolDesType{"filterToolDesType"};
    static constexpr StoredKey hasShowFilterToolDialog{"hasShowFilterToolDialog"};
};

} // namespace vantrel
