/*
 * Runs the whole splash as one coroutine, which Start launches after hiding the black cover.
 * Brightness drives the logo's colour first; later the cover takes over the last grey and only its
 * alpha falls, so c carries state from one phase to the next, and t0 is taken anew before each
 * timed phase.
 */
#include "core/SplashScene.h"

void SplashScene::Start() {
    // Survives the scene change so the cover can fade over the master scene.
    Object::DontDestroyOnLoad(gameObject());
    black->gameObject().SetActive(false);
    StartCoroutine("SplashRoutine", SplashRoutine());
}

Routine SplashScene::SplashRoutine() {
    Color c(0, 0, 0, 1);
    logo->color = c;
    float t0 = Time::time();

    // The division by the duration happens only inside the loop, so a duration of 0 skips the fade
    // instead of dividing by zero. At 0.1 s of the default 0.4 s, v is 0.25.
    while (Time::time() - t0 < fadeInDuration) {
        float v = (Time::time() - t0) / fadeInDuration;
        c.r = c.g = c.b = v;
        logo->color = Color(v, v, v, c.a);
        co_await WaitForFixedUpdate();
    }
    t0 = Time::time();

    while (Time::time() - t0 < showLogoDuration) co_await WaitForFixedUpdate();
    t0 = Time::time();

    while (Time::time() - t0 < fadeOutDuration) {
        float v = 1 - (Time::time() - t0) / fadeOutDuration;
        c.r = c.g = c.b = v;
        logo->color = Color(v, v, v, c.a);
        co_await WaitForFixedUpdate();
    }

    black->gameObject().SetActive(true);
    logo->gameObject().SetActive(false);
    AsyncOperation load = SceneManager::LoadSceneAsync(1, LoadSceneMode::Single);

    while (!load.isDone()) co_await WaitForFixedUpdate();
    t0 = Time::time();

    // The cover keeps the last grey of the logo's fade-out, with a falling alpha.
    while (Time::time() - t0 < fadeOutDuration) {
        float a = 1 - (Time::time() - t0) / fadeOutDuration;
        c.a = a;
        black->color = Color(c.r, c.g, c.b, a);
        co_await WaitForFixedUpdate();
    }

    Object::Destroy(gameObject());
}
