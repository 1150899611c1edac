// The program's entry point: the whole run is RunQuorvexZentiq (app/ProgramMain.h).

#include "app/ProgramMain.h"

int main(int argc, char** argv) {
    return RunQuorvexZentiq(argc, argv);
}
