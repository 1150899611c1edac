#pragma once
// The order settings page (menu id 6003): the account's settlement designation (changed at the
// server with account/SetTargetContract), whether the order confirmation, acceptance and order
// screens are shown or kept, split orders with their maximum quantity, the product order
// screens start with, the order-quantity buttons, and which order screen a double-click on a
// product or a rate opens. The login-information manager keeps the settings and writes them to
// the user's MainEnv.ini and OrderQtyButton.ini; the main window hears of each change.
//
// The preset controls of the template stay hidden and are never saved: registering a preset
// from them would overwrite the stored preset with an empty product. UI thread only.

#include <QCheckBox>
#include <QComboBox>
#include <string>

#include "KXMainSetup/setup/CSetupBaseDlg.h"

class CKXGrid;
class CKXMaskedEdit;

inline constexpr int32_t kUserInfoTemplateId = 12003;
inline constexpr int32_t kIdUserInfoProduct = 12241;
inline constexpr int32_t kIdUserInfoSettlement = 12032;
inline constexpr int32_t kIdUserInfoConfirmNotUse = 15061;
inline constexpr int32_t kIdUserInfoAcceptNotUse = 15062;
inline constexpr int32_t kIdUserInfoLeaveNotUse = 15174;
inline constexpr int32_t kIdUserInfoMassOrder = 15063;
inline constexpr int32_t kIdUserInfoMassOrderQty = 12048;
inline constexpr int32_t kIdUserInfoQtyGrid = 8006;
inline constexpr int32_t kIdUserInfoCurrencyDblClick = 12082;
inline constexpr int32_t kIdUserInfoCurrencyScreen = 12053;
inline constexpr int32_t kIdUserInfoRateDblClick = 12083;
inline constexpr int32_t kIdUserInfoRateScreen = 12054;
inline constexpr int32_t kIdUserInfoPresetGrid = 12085;

// The page's template (12003).
platform::ui::DialogTemplate UserInfoTemplate();

class CUserInfoDlg : public CSetupBaseDlg {
public:
    CUserInfoDlg();

    int SaveData() override { return ApplyData(false); }
    int ApplyData(bool apply) override;

protected:
    void OnInitDialog() override;
    void OnPageCommand(int32_t id) override;

private:
    void InitQtyButtonGrid();
    // account/SetTargetContract with the new value; true when the server took it.
    bool RequestSetTargetContract(const std::string& isFifo);

    QComboBox* Combo(int32_t id) const;
    QCheckBox* Check(int32_t id) const;

    CKXGrid* m_pQtyGrid = nullptr;
    CKXMaskedEdit* m_pMassOrderQty = nullptr;
};
