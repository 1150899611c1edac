#pragma once
// The add-in's registration table: every worksheet function and command with its kind and
// arguments, read from the one table the Calc extension is built from (calc/functions.json,
// compiled into the process), and the two fixed name lists of the Refresh command and the
// automatic refresh.
//
// Kinds: an order function answers its call text at once and runs its body after calculation,
// never before the document's load event; a table function the same, also during a load; a live
// function follows a topic; a value function is answered by the process; a rate function follows
// an item of the trading program's rate server, which the extension reads itself. The extension
// decides these answers inside Calc; the process registers every declared function but the rate
// functions with the host and runs the bodies.
//
// Threads: any (the table is read once and never changed).

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sheet/SheetHost.h"

namespace rss {

struct TableArgument {
    std::string name;  // as registered, for example "OrderOK"
    std::string type;  // "text", "date", "reference", "table" or "any"
    std::string help;
    std::vector<std::string> choices;  // the values a user may write; empty: none offered
};

struct TableFunction {
    enum class Kind { Order, Table, Live, Value, Rate };
    std::string name;
    Kind kind = Kind::Value;
    std::string description;
    std::vector<TableArgument> arguments;
    bool declared = true;    // false: never declared to Calc nor registered (#NAME?)
    bool selfCheck = false;  // the host's own check functions
};

struct RegistrationTable {
    std::vector<TableFunction> functions;  // in table order
    std::vector<std::string> commands;     // in the command bar's order
};

// The table compiled into the process; empty lists when it does not read (a build fault).
const RegistrationTable& AddinRegistrationTable();
// The same from JSON text, for tests; nullopt with *error filled when it does not read.
std::optional<RegistrationTable> ReadRegistrationTable(std::string_view json, std::string* error);

const TableFunction* FindTableFunction(const RegistrationTable& table, std::string_view name);
// How the host declares a function: its argument kinds and whether its result is volatile.
platform::sheet::FunctionSpec ToFunctionSpec(const TableFunction& function);
// "FXORDERINFO()": what an order or table function answers.
std::string CallText(std::string_view function);

// The function names the automatic refresh compares against, case-sensitively.
inline constexpr std::array<std::string_view, 7> kAsyncTableFunctionNames = {
    "FXORDERHISTORYINFO",   "FXORDERINFODETAIL",        "FXEXECUTIONHISTORYINFO", "FXMARKETINFO2",
    "FXHISTORICALRATEDATA", "FXHISTORICALRATEDATAAUTO", "FXMARKETINFO2AUTO"};
// The formula beginnings the Refresh command looks for, in this order; the parenthesis keeps one
// name from matching another that begins with it ("FXMARKETINFO(" never finds FXMARKETINFO2).
inline constexpr std::array<std::string_view, 14> kRefreshFormulaPrefixes = {
    "FXORDERINFO(",
    "FXRELAYORDERINFO(",
    "FXORDERINFODETAIL(",
    "FXPOSITIONINFO(",
    "FXORDERHISTORYINFO(",
    "FXEXECUTIONHISTORYINFO(",
    "FXMARGININFO(",
    "FXPRODUCTINFO(",
    "FXMARKETINFO(",
    "FXMARKETINFO2(",
    "FXHISTORICALRATEDATA(",
    "FXGETOPENCLOSEINFO(",
    "FXHISTORICALRATEDATAAUTO(",
    "FXMARKETINFO2AUTO("};

// The four preset and slippage functions stand in the table but are never declared; their
// bodies answer as placeholders: the two readers #N/A, the two setters their call text.
platform::sheet::CellValue PlaceholderResult(std::string_view function);

}  // namespace rss
