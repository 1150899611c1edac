/*
 * Starts a program that runs on independently of this process. Arguments travel as separate list
 * items, so one containing spaces needs no quoting.
 */
#include "platform/core/ProgramStart.h"

#include <QProcess>
#include <QStringList>

namespace platform {

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workingFolder) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list,
                                   QString::fromStdString(workingFolder));
}

}  // namespace platform
