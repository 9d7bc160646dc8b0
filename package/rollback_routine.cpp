#include "package/rollback_routine.h"

namespace {

RollbackRoutine gRollbackRoutine = nullptr;

}  // namespace

void SetRollbackRoutine(RollbackRoutine routine) { gRollbackRoutine = routine; }

void RunRollbackRoutine() {
    RollbackRoutine routine = gRollbackRoutine;
    gRollbackRoutine = nullptr;
    if (routine) routine();
}
