#pragma once
// The main loop of the game on the master scene's "MasterManager": starts a run, takes
// its clear or its game over, grants a revive after a rewarded video and takes the player
// back to the lobby, where the next stage or challenge run is prepared. Owns the run mode,
// the current challenge values, the four stored challenge records, the GIF recorder of
// each run and the periodic rating prompt.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Routine.h"

class AssetBundleManager;
class Camera;
class GifRecorder;
class LevelGenerator;
class MasterUIManager;
class Player;

class MasterManager : public Behaviour<MasterManager> {
public:
    // The run controller on its object "MasterManager" in the loaded scenes; null when none.
    static MasterManager* Find();

    // Run mode: 0 stage, 1 height-limited challenge, 2 time-keeping challenge.
    int MasterGameMode = 0;
    bool IstovikHellMode = false;
    int TovikLimitedHeight = 0;  // thousandths of the tower
    float TovikPercentage = 0;
    int TovikTimekeepingSeconds = 0;

    bool m_bLobby = true;
    bool m_bCleared = false;
    bool m_bClearClaimed = false;  // its reward taken: the advance survives a quit before the return
    Handle<Player> m_player;
    Handle<LevelGenerator> m_lvlGenerator;
    Handle<AssetBundleManager> m_assetBundleMgr;
    Handle<MasterUIManager> m_UIManager;
    int iClearCount = 0;
    Handle<Camera> gameCamera;  // what the GIF recorder films; scene data

    Player* _Player() const { return m_player.get(); }
    // The knight's object and shield, for core code that does not reach stage/ (the skins).
    GameObject* _PlayerObject() const;
    Transform* _PlayerShield() const;
    ::GifRecorder* GifRecorder() const { return m_gifRecorder.get(); }

    // The stored challenge records (obscured store, key = the name); each setter saves and
    // posts the value as a best record.
    static int TovikLimitedMaxHeight();
    static void TovikLimitedMaxHeight(int v);
    static int TovikLimitedMaxHeightHell();
    static void TovikLimitedMaxHeightHell(int v);
    static int TovikBestSeconds();
    static void TovikBestSeconds(int v);
    static int TovikBestSecondsHell();
    static void TovikBestSecondsHell(int v);

    void StageGameStart();
    void GameStart();
    void SetTovikGame(int mode);
    void SetLevelGame();
    void ShowTovikSelect();
    void Clear();
    void GameOver();
    void Revive();
    // The revive offer declined (its skip) or run out (its countdown): the game over, as
    // a fall without the offer has it. Nothing once the offer is gone.
    void DeclineRevive();
    // The clear's reward was taken (the claim, a roulette spin or its way out): from here
    // the next stage is kept even if the game quits before the return advances it.
    void ClearClaimed();
    void ReturnLobby();
    void ReturnLobbyGameOver();
    void UIButtonSound(bool bBack);
    void OpenUserRule();
    void ToOccupyScene();
    void ToRate();

    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    std::shared_ptr<::GifRecorder> m_gifRecorder;

    void InitGifRecorder();
    Routine GameStartRoutine();
    Routine ReturnLobbyRoutine();
    // The end of a lost run: the game-over panel, the recording paused 1 s later, the fail event.
    void ShowGameOver();
    // The analytics name and index of this run: "stage" and the stage, or "tovik"/"tovik-hell" and the mode.
    void RunEventName(std::string& name, int& index) const;
};
