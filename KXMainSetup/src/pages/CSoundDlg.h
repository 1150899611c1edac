#pragma once
// The sound page (menu id 6005): for the five order events, whether a sound plays and which wave
// file. Rows come from the user's sound record; 全選択 and 全解除 switch every sound on or off,
// 初期状態に戻す switches all on with the default files; a row's 変更 chooses a wave file through
// the file dialog and its 再生 plays the row's file. Saving writes the record to the user's sound
// settings file.
//
// The program plays notice sounds only from the install's Sound/ folder and the user's folder
// User/<login id>/. So a file chosen elsewhere is copied into User/<login id>/Sound/ on save and
// the row then names the copy (a different file of that name already there gives the copy a
// numbered name: "Bell(1).wav"). 再生 plays a file chosen on the page as it stands; any other
// path only from those folders; an empty path plays nothing. UI thread only.

#include <set>
#include <string>
#include <vector>

#include "KXMainSetup/setup/CSetupBaseDlg.h"
#include "platform/core/Result.h"

class CKXGrid;

inline constexpr int32_t kSoundTemplateId = 12012;
inline constexpr int32_t kIdSoundGrid = 8005;
inline constexpr int32_t kIdSoundSelectAll = 12092;
inline constexpr int32_t kIdSoundClearAll = 12081;
inline constexpr int32_t kIdSoundDefaults = 12082;

// The page's template (12012).
platform::ui::DialogTemplate SoundTemplate();

// The path the row names after a save: a path inside one of the folders, or one that does not
// name a file, as it stands; any other file is copied into userSoundFolder (made when missing)
// and the copy's path returned; an identical file already there is taken as the copy. Empty
// with the error's text when the copy fails.
platform::Result<std::string> ImportSoundFile(const std::string& path,
                                              const std::vector<std::string>& allowedFolders,
                                              const std::string& userSoundFolder);

class CSoundDlg : public CSetupBaseDlg {
public:
    CSoundDlg();

    int SaveData() override {
        ApplyData(false);
        return 1;
    }
    int ApplyData(bool apply) override;

protected:
    void OnInitDialog() override;
    void OnPageCommand(int32_t id) override;
    platform::MessageResult OnPageMessage(platform::Message& message) override;

private:
    void InitGrid();
    void SetAllUse(bool use);
    void ChooseFile(uint32_t row);
    void Play(uint32_t row);
    // The folders notice sounds play from: Sound/ and User/<login id>/.
    static std::vector<std::string> AllowedFolders();

    CKXGrid* m_pGrid = nullptr;
    // Paths chosen through the file dialog on this page, which 再生 plays wherever they are.
    std::set<std::string> m_Chosen;
};
