#pragma once
// The start-up splash: the logo fades in from black, stays, fades out; a black cover
// takes its place while the master scene loads, then fades away over it.
#include "platform/ui/UI.h"

class SplashScene : public Behaviour<SplashScene> {
public:
    Image* black = nullptr;
    Image* logo = nullptr;
    float fadeInDuration = 0.4f;
    float showLogoDuration = 2.0f;
    float fadeOutDuration = 0.4f;

protected:
    void Start() override;

private:
    Routine SplashRoutine();
};
