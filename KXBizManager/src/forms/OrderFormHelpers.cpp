/*
 * Supports the order screens: fills and selects their combos, titles their frames, steps prices
 * and quantities, and sets up quantity buttons and expiry fields. Product combos carry the bare
 * currency pair as item data, and the selecting functions compare that data instead of the visible
 * text, so a combo has to be filled before it is selected from. Master data and login settings are
 * looked up at each call, while the screen-choice file is cached between calls.
 */
#include "KXBizManager/forms/OrderFormHelpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <mutex>

#include <sys/stat.h>

#include "KXBizManager/forms/OrderFormSteps.h"
#include "KXBizManager/login/CLoginInfoManager.h"
#include "KXBizManager/master/CMasterManager.h"
#include "KXBizManager/master/CurrencyPairUtil.h"
#include "KXBizManager/master/MasterDataLookup.h"
#include "KXCommonLib/controls/CKXButton.h"
#include "KXCommonLib/controls/CKXTabCtrl.h"
#include "KXCommonLib/forms/CKXFormView.h"
#include "KXCommonLib/frames/CKXMDIChildWnd.h"
#include "platform/core/AppPath.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The screen-choice file as last read, kept while the file stays as it was: every order screen
// and the settings dialog's order page fill their screen choices from it as they open. A file
// replaced or rewritten (another inode, size, or change time) is read again.
platform::IniFile::Reading ReadScreenChoices(const std::string& path) {
    // The change time is compared besides the modification time because a rewrite can keep the
    // size and set the modification time back.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& o) const {
            return device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
                   changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
        }
    };
    static std::mutex guard;
    static std::string cachedPath;
    static Stamp cachedStamp;
    static platform::IniFile::Reading cached;
    struct stat info {};
    // Without a stamp there is nothing to compare later, so this reading is returned directly and
    // the cached one stays as it was.
    if (::stat(path.c_str(), &info) != 0)
        return platform::IniFile(path).Read();
    // Taken before the file is read. If the file changes in between, the new content is stored
    // under the old stamp, and the next call sees a difference and reads again.
    const Stamp stamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    // Covers the comparison, the refill and the copy made for the return value, so no caller
    // copies a reading that another thread is replacing.
    const std::lock_guard<std::mutex> lock(guard);
    if (cachedPath != path || !(cachedStamp == stamp)) {
        cached = platform::IniFile(path).Read();
        cachedPath = path;
        cachedStamp = stamp;
    }
    return cached;
}

// Items added without data, such as a blank first entry, give an empty string. The callers use
// that to skip them.
std::string PairOf(const QComboBox& combo, int index) {
    const QVariant data = combo.itemData(index, Qt::UserRole);
    return data.isValid() ? data.toString().toStdString() : std::string();
}

// Writes prefix + the caption after its first "]" into the frame's caption and tab.
void SetCaptionPrefix(QWidget* frame, const std::string& prefix) {
    if (frame == nullptr || dynamic_cast<CKXFormView*>(frame) != nullptr) {
        return;
    }
    auto* child = dynamic_cast<CKXMDIChildWnd*>(frame);
    if (child == nullptr) {
        return;
    }
    const std::string& caption = child->title();
    const std::size_t close = caption.find(']');
    // Caption "[USD/JPY]Order" with prefix "[EUR/JPY]" becomes "[EUR/JPY]Order". Without a "]" the
    // prefix goes in front of the whole caption.
    const std::string title =
        prefix + (close == std::string::npos ? caption : caption.substr(close + 1));
    CKXTabCtrl* tabs = child->GetScreenTabCtrl();
    if (tabs != nullptr && !child->IsDesktopMode()) {
        for (int32_t i = 0; i < tabs->GetTabsNum(); ++i) {
            if (tabs->GetTabWnd(i) == frame) {
                tabs->SetTabLabel(i, title);
                break;
            }
        }
    }
    child->setTitle(title);
    child->update();
}

void FillCombo(CKXFormView* view, QComboBox* combo, bool addFirst, const std::string& firstItem,
               const MasterInfoList& list, bool withName) {
    if (combo == nullptr) {
        return;
    }
    if (view != nullptr) {
        view->SetCurrencyCombo(combo);
    }
    // Clearing and adding items would otherwise report a changed selection and run the screen's
    // handlers on a half-filled list. Callers get no signal from the fill and must act on the new
    // selection themselves.
    const QSignalBlocker quiet(combo);
    combo->clear();
    if (addFirst) {
        combo->addItem(Q(firstItem));
    }
    for (const tagMASTER_INFO* info : list) {
        if (info == nullptr) {
            continue;
        }
        const std::string text =
            withName ? info->currencyPair + "(" + info->productName + ")" : info->currencyPair;
        combo->addItem(Q(text), Q(info->currencyPair));
    }
}

}  // namespace

// The closing bracket matters: SetCaptionPrefix cuts at the first "]", so a later call replaces
// the pair instead of adding a second one. An unknown pair leaves the caption as it is.
void SetFrameTitie(QWidget* frame, const std::string& currencyPair) {
    const tagMASTER_INFO* info = MasterDataLookup().FindCurrencyInfo(currencyPair);
    if (info == nullptr) {
        return;
    }
    SetCaptionPrefix(frame, "[" + info->currencyPair + "]");
}

void SetMainTabLabel(QWidget* frame, const std::string& label, int32_t) {
    SetCaptionPrefix(frame, label);
}

void InitCodeCombo(CKXFormView* view, QComboBox* combo, bool withName, bool addBlank) {
    FillCombo(view, combo, addBlank, std::string(), MasterDataLookup().UserCurrencyList(),
              withName);
}

// Returns the selected index. Without a match it returns -1 and leaves the current selection
// alone. Signals are not blocked here, so a changed index reaches the screen's handlers.
int32_t SelCodeCombo(QComboBox* combo, const std::string& currencyPair) {
    if (combo == nullptr) {
        return -1;
    }
    for (int i = 0; i < combo->count(); ++i) {
        const std::string pair = PairOf(*combo, i);
        if (!pair.empty() && pair == currencyPair) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void CurrencyPairUtil::InitCodeCombo(CKXFormView* view, QComboBox* combo, bool, bool addFirstItem,
                                     int32_t productType, const std::string& firstItem) {
    // Stands in when there is no master manager: the combo is still cleared and still gets its
    // first item. It is static because the list is passed on through a pointer.
    static const MasterInfoList kNone;
    const MasterInfoList* list = &kNone;
    if (productType == kComboUserProducts) {
        list = &MasterDataLookup().UserCurrencyList();
    } else if (CMasterManager* master = CMasterManager::m_pMasterManager) {
        list = productType == kComboAllProducts ? master->GetAllCurrencyInfo()
                                                : master->GetTradeProductInfo();
    }
    FillCombo(view, combo, addFirstItem, firstItem, *list, false);
}

// Picks the first entry in list order that IsTradeProduct accepts. An empty result means that
// nothing was selected.
std::string CurrencyPairUtil::SelDefaultTradableCodeCombo(QComboBox* combo) {
    if (combo == nullptr) {
        return {};
    }
    for (int i = 0; i < combo->count(); ++i) {
        const std::string pair = PairOf(*combo, i);
        if (!pair.empty() && IsTradeProduct(pair)) {
            combo->setCurrentIndex(i);
            return pair;
        }
    }
    return {};
}

int32_t CurrencyPairUtil::SelCodeCombo(QComboBox* combo, const std::string& currencyPair) {
    // The leading :: is needed. Unqualified, the name would find this member function itself and
    // recurse without end.
    return ::SelCodeCombo(combo, currencyPair);
}

// Returns the stepped text without writing it to the field, unlike GetSpinQtyValue, which also
// updates its edit. The field's maximum length is passed along to the stepping.
std::string GetSpinPriceValue(const std::string& currencyPair, QWidget* buddy, int32_t delta) {
    auto* edit = qobject_cast<QLineEdit*>(buddy);
    if (edit == nullptr) {
        return {};
    }
    return StepPriceText(edit->text().toStdString(),
                         MasterDataLookup().FindCurrencyInfo(currencyPair), delta,
                         edit->maxLength());
}

std::string GetSpinQtyValue(QWidget* buddy, int32_t delta, int32_t mode, int32_t index) {
    auto* edit = qobject_cast<QLineEdit*>(buddy);
    if (edit == nullptr) {
        return {};
    }
    const COrderQtyButtonInfo& buttons = *LoginInfoManager()->GetOrderQtyButtonInfo();
    const int32_t qty =
        StepOrderQty(platform::LeadingInt64(edit->text().toStdString()), delta, mode, index,
                     buttons.plusButtonValues, buttons.multiplyButtonValues);
    std::string text = std::to_string(qty);
    edit->setText(Q(text));
    return text;
}

void SetOrderScreenCombo(QComboBox* combo, const std::string& section, int32_t selectValue) {
    if (combo == nullptr) {
        return;
    }
    // Blocks the signals of the refill and also those of the selection made in the loop.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // One reading of the file for the count and every entry.
    const platform::IniFile::Reading file =
        ReadScreenChoices(platform::JoinPath(platform::GetAppPath(), "Data", "OrderScreen.ini"));
    const int32_t count = file.GetInt(section, "COUNT", 0);
    for (int32_t i = 0; i < count; ++i) {
        const std::string entry = file.GetString(section, std::to_string(i), "", 128);
        const std::optional<ScreenChoice> choice = ParseScreenChoice(entry);
        // A skipped entry shifts the later ones, so the combo index can differ from i. That is why
        // the selection below uses the last item added. If no value matches, Qt keeps the first
        // added item current.
        if (!choice) {
            continue;
        }
        combo->addItem(Q(choice->label), choice->value);
        if (choice->value == selectValue) {
            combo->setCurrentIndex(combo->count() - 1);
        }
    }
}

// Mode 0 shows the plus values, mode 1 the multiply values, and -1 blanks and disables the
// buttons. Other modes change nothing.
void SetOrderQtyButton(CKXFormView*, int32_t mode, CKXButton* modeButton,
                       const std::vector<CKXButton*>& buttons, int32_t count) {
    if (modeButton == nullptr || mode < -1 || mode > 1) {
        return;
    }
    // Never more buttons than the caller handed over.
    std::size_t n = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), buttons.size());
    if (mode == -1) {
        modeButton->SetWindowText("");
        for (std::size_t i = 0; i < n; ++i) {
            if (buttons[i] != nullptr) {
                buttons[i]->SetWindowText("");
                buttons[i]->setEnabled(false);
            }
        }
        return;
    }
    const COrderQtyButtonInfo& info = *LoginInfoManager()->GetOrderQtyButtonInfo();
    const std::vector<int32_t>& values =
        mode == 0 ? info.plusButtonValues : info.multiplyButtonValues;
    modeButton->SetWindowText(mode == 0 ? "+" : "X");
    n = std::min(n, values.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (buttons[i] == nullptr) {
            continue;
        }
        // A value of 0 marks an unused button, which gets an empty label and is disabled.
        const bool on = values[i] != 0;
        buttons[i]->SetWindowText(on ? std::to_string(values[i]) : std::string());
        buttons[i]->setEnabled(on);
    }
}

void SetDefaultDate(QDateTimeEdit& date) {
    CKXDateTime business;
    if (CMasterManager* master = CMasterManager::m_pMasterManager) {
        // The business date follows the server's clock; the local clock serves only while no
        // master manager exists. An invalid date leaves the field unchanged.
        business = master->GetBusinessDateEx(master->GetServerTime());
    } else {
        business = CKXDateTime::Now();
    }
    if (business.IsValid()) {
        date.setDate(QDate(business.GetYear(), business.GetMonth(), business.GetDay()));
    }
}

std::string GetDateCode(const QDateTimeEdit& date) {
    const QDate d = date.date();
    return DateCodeText(d.year(), d.month(), d.day());
}

void SetEnableYukoDateTime(const QAbstractButton& type1, const QAbstractButton& type2,
                           const QAbstractButton& type3, const QAbstractButton& type4,
                           QDateTimeEdit& date, QLineEdit& time) {
    // Depends on the fourth button being enabled, not checked, so the fields are also open while
    // none of the four is checked.
    const bool enable =
        !type1.isChecked() && !type2.isChecked() && !type3.isChecked() && type4.isEnabled();
    date.setEnabled(enable);
    time.setEnabled(enable);
}
