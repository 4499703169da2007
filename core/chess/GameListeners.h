#pragma once

namespace talvorn {

// The interfaces through which views and controllers follow a game. Each has
// one operation; the game calls its lists synchronously in registration order.

class CGame;
class CMoveNode;

class CGamePositionListener {
public:
    virtual void OnPositionChanged(CGame& game) = 0;

protected:
    ~CGamePositionListener() = default;
};

class CGamePathListener {
public:
    virtual void OnPathChanged(CGame& game) = 0;

protected:
    ~CGamePathListener() = default;
};

class CGameTreeListener {
public:
    // kind: the MoveEntryAction that changed the tree; unchanged: true when an
    // existing move was only followed.
    virtual void OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged) = 0;

protected:
    ~CGameTreeListener() = default;
};

class CGameChangeListener {
public:
    virtual void OnGameChanged(CGame& game) = 0;

protected:
    ~CGameChangeListener() = default;
};

class CGameAnnotationListener {
public:
    virtual void OnAnnotationChanged(CGame& game, CMoveNode& currentMove) = 0;

protected:
    ~CGameAnnotationListener() = default;
};

class CGameResultListener {
public:
    virtual void OnResultChanged(CGame& game) = 0;

protected:
    ~CGameResultListener() = default;
};

class CGameHeaderListener {
public:
    virtual void OnHeaderChanged(CGame& game) = 0;

protected:
    ~CGameHeaderListener() = default;
};

} // namespace talvorn
