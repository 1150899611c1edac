/*
 * Reads the JSON table of worksheet functions and commands from the program's Qt resources and
 * turns its entries into the specs the host registers. ReadRegistrationTable accepts or rejects
 * the text as a whole, and AddinRegistrationTable runs it once and keeps the result for the life
 * of the process. The remaining functions work on single entries or names: a lookup that ignores
 * case, the conversion to a spec, and the texts or errors that stand in for a result.
 */
#include "app/FunctionTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace rss {

namespace {

// A missing key or a value that is not a string gives an empty text rather than an error, so
// callers check what they require.
std::string Text(const QJsonObject& object, const char* key) {
    return object.value(key).toString().toStdString();
}

}  // namespace

// error must point to a string; it is written only when the result is nullopt.
std::optional<RegistrationTable> ReadRegistrationTable(std::string_view json, std::string* error) {
    QJsonParseError parseError;
    // The length is passed along because a string_view need not end in a zero byte.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(json.data(), static_cast<qsizetype>(json.size())), &parseError);
    // Covers text that does not parse as well as valid JSON whose top level is an array.
    if (!document.isObject()) {
        *error = "the function table does not read: " + parseError.errorString().toStdString();
        return std::nullopt;
    }
    RegistrationTable table;
    // A missing "functions" key, or one that is not an array, reads as an empty list and not as a
    // failure.
    for (const QJsonValue& entry : document.object().value("functions").toArray()) {
        const QJsonObject object = entry.toObject();
        TableFunction function;
        function.name = Text(object, "name");
        const QString kind = object.value("kind").toString();
        if (kind == "order") {
            function.kind = TableFunction::Kind::Order;
        } else if (kind == "table") {
            function.kind = TableFunction::Kind::Table;
        } else if (kind == "live") {
            function.kind = TableFunction::Kind::Live;
        } else if (kind == "value") {
            function.kind = TableFunction::Kind::Value;
        } else if (kind == "rate") {
            function.kind = TableFunction::Kind::Rate;
        } else {
            *error =
                "the function " + function.name + " has the unknown kind " + kind.toStdString();
            return std::nullopt;
        }
        function.description = Text(object, "description");
        // An entry that leaves out both keys is declared and not a self-check, so OnAddInOpen goes
        // on to consider it for registration.
        function.declared = object.value("declare").toBool(true);
        function.selfCheck = object.value("selfcheck").toBool(false);
        for (const QJsonValue& wire : object.value("args").toArray()) {
            const QJsonObject arg = wire.toObject();
            // The type text is stored unchecked; ToFunctionSpec decides later what it means.
            TableArgument argument{Text(arg, "name"), Text(arg, "type"), Text(arg, "help"), {}};
            for (const QJsonValue& choice : arg.value("choices").toArray()) {
                argument.choices.push_back(choice.toString().toStdString());
            }
            function.arguments.push_back(std::move(argument));
        }
        // Checked before the entry is added, so a table that is returned holds no nameless
        // function.
        if (function.name.empty()) {
            *error = "the function table holds a function without a name";
            return std::nullopt;
        }
        table.functions.push_back(std::move(function));
    }
    for (const QJsonValue& entry : document.object().value("commands").toArray()) {
        // Names are not checked here; OnAddInOpen reports one it has no handler for.
        table.commands.push_back(Text(entry.toObject(), "name"));
    }
    return table;
}

const RegistrationTable& AddinRegistrationTable() {
    // Initialised on the first call and kept until the process ends, so references and pointers
    // into the table stay valid. A resource that does not open or read leaves an empty table.
    static const RegistrationTable table = [] {
        QFile file(":/rss/functions.json");
        std::string error;
        std::optional<RegistrationTable> read;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            read = ReadRegistrationTable(std::string_view(bytes.constData(), bytes.size()), &error);
        }
        return read ? std::move(*read) : RegistrationTable{};
    }();
    return table;
}

const TableFunction* FindTableFunction(const RegistrationTable& table, std::string_view name) {
    // The first match wins, and the pointer returned points into the caller's table, so it lasts
    // only as long as that table is neither changed nor destroyed.
    for (const TableFunction& function : table.functions) {
        if (platform::sheet::EqualsNoCase(function.name, name)) {
            return &function;
        }
    }
    return nullptr;
}

platform::sheet::FunctionSpec ToFunctionSpec(const TableFunction& function) {
    using platform::sheet::ArgumentKind;
    platform::sheet::FunctionSpec spec;
    spec.name = function.name;
    for (const TableArgument& argument : function.arguments) {
        // A type not listed below stays Any: arguments typed "text", "date" and "number" become
        // Text, Date and Any. Order matters, since the host receives the kinds by position.
        ArgumentKind kind = ArgumentKind::Any;
        if (argument.type == "text") {
            kind = ArgumentKind::Text;
        } else if (argument.type == "date") {
            kind = ArgumentKind::Date;
        } else if (argument.type == "reference") {
            kind = ArgumentKind::Reference;
        } else if (argument.type == "table") {
            kind = ArgumentKind::Table;
        }
        spec.arguments.push_back(kind);
    }
    // No function is volatile, the live ones neither: a live cell is calculated again when its
    // arguments change or its topic is published (the host's listeners), as Calc does for a
    // volatile result, not by every calculation of the sheet.
    spec.volatility = platform::sheet::Volatility::Stable;
    return spec;
}

std::string CallText(std::string_view function) {
    // "ABC" gives "ABC()": the name with empty brackets, whatever arguments the call had.
    return std::string(function) + "()";
}

platform::sheet::CellValue PlaceholderResult(std::string_view function) {
    for (std::string_view setter : {"FXSETPRESETINFO", "FXSETSLIPPAGEINFO"}) {
        if (platform::sheet::EqualsNoCase(function, setter)) {
            // Built from the listed spelling, not the caller's, so "fxsetpresetinfo" gives
            // "FXSETPRESETINFO()". Names other than the two setters get #N/A.
            return platform::sheet::CellValue::Text(CallText(setter));
        }
    }
    return platform::sheet::CellValue::Error(platform::sheet::SheetError::NotAvailable);
}

}  // namespace rss
