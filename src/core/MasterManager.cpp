#include "core/MasterManager.h"

// Placeholder bodies so the game links while the run controller is written; replaced
// before this lands.
int MasterManager::TovikLimitedMaxHeight() { return 0; }
void MasterManager::TovikLimitedMaxHeight(int) {}
int MasterManager::TovikLimitedMaxHeightHell() { return 0; }
void MasterManager::TovikLimitedMaxHeightHell(int) {}
int MasterManager::TovikBestSeconds() { return 0; }
void MasterManager::TovikBestSeconds(int) {}
int MasterManager::TovikBestSecondsHell() { return 0; }
void MasterManager::TovikBestSecondsHell(int) {}
void MasterManager::StageGameStart() {}
void MasterManager::GameStart() {}
void MasterManager::SetTovikGame(int) {}
void MasterManager::SetLevelGame() {}
void MasterManager::ShowTovikSelect() {}
void MasterManager::Clear() {}
void MasterManager::GameOver() {}
void MasterManager::Revive() {}
void MasterManager::ReturnLobby() {}
void MasterManager::ReturnLobbyGameOver() {}
void MasterManager::UIButtonSound(bool) {}
void MasterManager::OpenUserRule() {}
void MasterManager::ToOccupyScene() {}
void MasterManager::ToRate() {}
void MasterManager::RemapReferences(const CloneMap&) {}
void MasterManager::Awake() {}
void MasterManager::Start() {}
void MasterManager::OnDestroy() {}
void MasterManager::InitGifRecorder() {}
Routine MasterManager::GameStartRoutine() { co_return; }
Routine MasterManager::ReturnLobbyRoutine() { co_return; }
void MasterManager::RunEventName(std::string&, int&) const {}
