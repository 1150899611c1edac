#pragma once
// The account and what the login manager keeps with it: the account record with its mail
// addresses (CAccountInfo, CMailAddressInfo), the order preset (CPreSetInfo) and a small block
// of three texts handed between screens (CLinkCurrencyInfo).
//
// Layer: header only and Qt-free; the model and the Qt layer both include it.

#include <string>
#include <vector>

#pragma GCC visibility push(default)

class CMailAddressInfo {
public:
    std::string mailAddressId;
    std::string mailAddress;
    std::string mailAddressType;
};

class CAccountInfo {
public:
    std::string loginId;
    std::string password;
    std::string customerId;
    std::string KokyakuCD;
    std::string comCustNameKanji;
    std::vector<CMailAddressInfo> mailAddressList;  // in reply order
    std::string isFifo;  // "1": orders settle positions by automatic netting
    std::string marginGroupId;
    std::string marginCutBaseId;
    std::string marginCallBaseId;
    std::string version;
};

class CPreSetInfo {
public:
    std::string ShohinCD;
    std::string PresetKakakuKIN;
    std::string PresetNUM;  // "99999" when the preset quantity exceeds it
    std::string PresetYukoKigenKBN;
    std::string presetText5;
};

class CLinkCurrencyInfo {
public:
    void Clear() {
        firstText.clear();
        secondText.clear();
        thirdText.clear();
    }

    std::string firstText;
    std::string secondText;
    std::string thirdText;
};

#pragma GCC visibility pop
