#include "play/puzzle1.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/box.h"
#include "engine/files.h"
#include "engine/particles.h"
#include "engine/runtime.h"
#include "engine/scenes.h"
#include "engine/scope.h"
#include "play/pieces.h"
#include "play/pieceset.h"
#include "play/piecesheet.h"
#include "play/rewardeffects.h"
#include "shell/game.h"
#include "shell/pushbutton.h"

namespace puzzle1 {

int chosencolor = 1;

namespace {

struct Point {
    float x = 0, y = 0;
};

constexpr int kTraySlots = 12;
// Where a waiting piece's reference point sits, in fill order.
constexpr std::array<Point, kTraySlots> kTraySlotPositions{{
    {24, 32}, {64, 32}, {22, 82}, {62, 82}, {22, 128}, {60, 128},
    {22, 178}, {62, 178}, {22, 228}, {62, 228}, {22, 278}, {62, 278},
}};

// The randomize button deals anew only while more pieces wait than the tray holds.
constexpr int kMostUnplacedForFade = 12;
constexpr int kMostRewardItems = 20;
constexpr double kLeaveDelayMs = 200;
constexpr double kRandomizeFadeMs = 400;
// Pieces cut a frame while the scene fades in, from its third frame on (the
// frame of the build and the first that draws the scene carry enough):
// 24 take frames 3 to 6 of its 30.
constexpr int kPiecesCutPerFrame = 6;
constexpr int kFramesBeforeCutting = 2;

// Per-frame piece motion, in content units and in units of the display scale.
constexpr float kGlideStep = 15, kCreepStep = 1;
constexpr double kGrowStep = 0.2, kShrinkStep = 0.1;
// Scales are floats: a step that lands this close to its bound is the bound.
constexpr double kScaleSlack = 1e-6;

enum class RewardStyle { FallingStars, RisingBubbles, DriftingBubbles };

struct Piece {
    std::shared_ptr<eng::Image> image;
    Point target;        // where the reference point lies once placed
    Point trayPosition;  // the slot it was dealt, (0, 0) while not dealt
    bool picked = false;  // dealt a tray slot
    bool held = false;    // in the hand, or stranded by a cancelled touch
    bool placed = false;
    bool isFocus = false;  // holds the touch
    float x0 = 0, y0 = 0;  // finger offset from the reference point at pick-up
};

struct RewardItem {
    std::shared_ptr<eng::Image> image;
    float speed;  // content units per frame
};

int drawWhole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(shell::random()); }

float drawAngle() {
    const double a = std::uniform_real_distribution<double>(0, 360)(shell::random());
    return a < 360 ? static_cast<float>(a) : 0.0f;
}

// Kept no larger than it is drawn at the scale.
std::shared_ptr<eng::Image> addImage(eng::Group& group, const std::string& file, float width, float height,
                                     const std::string& name, float scale = 1) {
    auto image = eng::newImage(&group, file, width, height, eng::Dir::Resource, scale);
    image->xScale = image->yScale = scale;
    image->name = name;
    return image;
}

// The slot the home screen picked, if the settings name one.
std::optional<int> pickedSlot(const eng::Box& settings) {
    const double pick = shell::numberOr(settings, "puzzlepick", 0);
    if (!(pick >= shell::firstSlot && pick <= shell::lastSlot && pick == std::floor(pick))) return std::nullopt;
    return static_cast<int>(pick);
}

eng::ImageSheetData imageSheetData(const play::PieceSheet& sheet) {
    eng::ImageSheetData data;
    for (const play::SheetFrame& f : sheet.frames) {
        eng::SheetFrame frame;
        frame.x = static_cast<float>(f.x);
        frame.y = static_cast<float>(f.y);
        frame.width = static_cast<float>(f.width);
        frame.height = static_cast<float>(f.height);
        data.frames.push_back(frame);
    }
    data.sheetContentWidth = static_cast<float>(sheet.sheetContentWidth);
    data.sheetContentHeight = static_cast<float>(sheet.sheetContentHeight);
    return data;
}

// The slot's photo as the pieces are cut from it, kept at the size a placed
// piece shows it, so placed pieces and the help picture are drawn as plain copies.
struct PhotoSheet {
    std::string file;
    eng::ImageSheetData data;
    float shownAt;
};
PhotoSheet slotPhotoSheet(int slot, int pieceCount, const play::PieceSet& set) {
    return {shell::slotPhotoName(slot), imageSheetData(play::pieceSheet(pieceCount, set.sheetFactor)),
            static_cast<float>(set.displayScale) * eng::rt().fit().factor};
}

// The scene's pictures and the size each is shown at, content units.
struct ScenePicture {
    const char* file;
    float width, height;
    float scale = 1;
};
constexpr ScenePicture kBoard{"back.jpg", 387, 322};
constexpr ScenePicture kFrame{"puzzleback2.png", shell::backdropWidth, shell::backdropHeight};
constexpr ScenePicture kBackArrow{"arrowwhite.png", 63, 64, 0.5f};
constexpr ScenePicture kRandomize{"randomize.png", 36, 33, 0.8f};
constexpr ScenePicture kStar{"star.png", 32, 32}, kBubble{"bubble.png", 32, 32};
constexpr float kOutlineWidth = 388, kOutlineHeight = 320;

// The pictures of the bursts, which the particle system decodes itself
// where the renderer refuses subtraction (a visit uses the one or the other).
constexpr const char* kBurstPictures[] = {"confetti.png", "splat.png", "splat1.png"};

std::string outlineFile(int pieceCount) { return std::to_string(pieceCount) + "outline.png"; }
std::string maskFile(int pieceCount, int k, const play::PieceSet& set) {
    return std::to_string(pieceCount) + "p" + std::to_string(k) + set.maskSuffix + ".png";
}

// The piece count the settings ask for; a count the game does not offer plays 9 pieces.
int pieceCountIn(const eng::Box& settings) {
    const double count = shell::numberOr(settings, "numberofpieces", 9);
    return play::isPieceCount(static_cast<int>(count)) && count == std::floor(count) ? static_cast<int>(count) : 9;
}

// The play scene of one visit: its state, and its handlers as members. Its
// scope keeps it and ends every listener and timer it registered.
struct PlayScene {
    explicit PlayScene(eng::Scope& scope) : scope(scope) {}
    eng::Scope& scope;

    // Read from the settings box when built.
    int pieceCount = 9;
    bool helpShown = true;
    bool outlineShown = true;
    float snapTolerance = 40;
    int slot = 0;
    bool sideways = false;

    play::PieceSet pieceSet = play::kPieceSet2x;
    double trayScale = 0.2;

    int chimeSound = 0, applauseSound = 0, pickUpSound = 0, returnSound = 0, clickSound = 0, popSound = 0;

    eng::GroupPtr group;
    std::shared_ptr<eng::Image> board, frameOverlay, outlineOverlay, backArrow, randomizeButton;
    std::shared_ptr<eng::Emitter> sparkle, burst;
    // Its decoded photo is kept while a placement may still cut a piece again.
    std::shared_ptr<eng::ImageSheet> photoSheet;
    std::vector<Piece> pieces;  // piece k at index k - 1
    std::vector<std::shared_ptr<const eng::Mask>> uncutMasks;  // piece k's at index k - 1, until cut
    int nextCut = 1;
    int framesSeen = 0;
    int cutListener = 0;

    bool handFree = true;
    int placedCount = 0;
    Point freedSlot;
    std::array<bool, kTraySlots> slotFilled{};
    int filledSlotCount = 0;
    int fillCount = 9;
    bool fadeDone = false;
    bool complete = false;
    bool frameOnTop = false;
    int rewardKind = 1;
    RewardStyle rewardStyle = RewardStyle::FallingStars;
    std::vector<RewardItem> rewardItems;
    // The reward items' picture, loaded with the scene so that no frame of the
    // shower stalls on it; every item shares it.
    std::shared_ptr<eng::Texture> rewardPicture;
    int nextRewardIndex = 1;

    eng::Object *backArrowPressed = nullptr, *randomizePressed = nullptr;
    int frameListener = 0, waitForFadeListener = 0;

    Piece& piece(int k) { return pieces[static_cast<std::size_t>(k - 1)]; }
    double fullSize() const { return pieceSet.displayScale; }
    double traySize() const { return trayScale * pieceSet.displayScale; }
    int unplacedCount() const { return pieceCount - placedCount; }
    bool stars() const { return rewardStyle == RewardStyle::FallingStars; }

    // ---- build ----

    void build() {
        // A photo decoded while the worker still decodes the art would hold
        // both at once; the worker is done long before a child taps, as a rule.
        eng::rt().waitForDecodingAhead();
        group = eng::newGroup();
        loadSounds();
        if (!readSettings()) return giveUp();
        shell::seedRandom();
        pieceSet = play::pieceSetFor(eng::rt().contentScale());
        const PhotoSheet photo = slotPhotoSheet(slot, pieceCount, pieceSet);
        auto sheet = eng::newImageSheet(photo.file, eng::Dir::Documents, photo.data, photo.shownAt);
        if (!sheet || !sheet->texture) return giveUp();
        setInitialState();
        addBoard(sheet);
        buildPieces(sheet);
        placeInitially();
        if (outlineShown) outlineOverlay = makeOutline();
        randomizeButton = makeRandomizeButton();
        backArrow = makeBackArrow();
        setUpParticles();
        if (outlineOverlay) group->insert(outlineOverlay);
        group->insert(sparkle);
        group->insert(burst);
        group->insert(backArrow);
        registerListeners();
        group->insert(randomizeButton);
        // What was decoded ahead and not taken (another piece count) goes.
        eng::rt().forgetDecodedAhead();
    }

    void loadSounds() {
        chimeSound = scope.loadSound("chime.wav");
        applauseSound = scope.loadSound("applause.wav");
        pickUpSound = scope.loadSound("boing2.wav");
        returnSound = scope.loadSound("return1.wav");
        clickSound = scope.loadSound("button.wav");
    }

    void releaseSounds() {
        for (int id : {chimeSound, applauseSound, pickUpSound, returnSound, clickSound}) scope.releaseSound(id);
    }

    // False when the slot cannot be played; a count the game does not offer plays 9 pieces.
    bool readSettings() {
        auto settings = eng::Box::open("settings");
        auto number = [&](const char* key, double fallback) { return shell::numberOr(*settings, key, fallback); };
        auto flag = [&](const std::string& key, bool fallback) { return shell::flagOr(*settings, key, fallback); };
        pieceCount = pieceCountIn(*settings);
        helpShown = flag("backhelp", true);
        outlineShown = flag("outline", true);
        snapTolerance = static_cast<float>(number("margin", 40));
        const auto pick = pickedSlot(*settings);
        if (!pick) return false;
        slot = *pick;
        sideways = flag("puzzlerotate" + std::to_string(slot), false);
        return true;
    }


    // Nothing to play: the board shows while the scene fades in, then the
    // home screen comes back. Nothing is stored.
    void giveUp() {
        releaseSounds();
        board = addImage(*group, kBoard.file, kBoard.width, kBoard.height, "board");
        board->anchorX = board->anchorY = 0;
        board->x = 94;
        frameOverlay = addFrame();
        returnHomeOnceShown();
    }

    // A change asked while this scene still fades in would be ignored, so the
    // 200 ms are counted from the end of the fade.
    void returnHomeOnceShown() {
        waitForFadeListener = scope.addFrameListener([this] {
            if (eng::rt().scenes().changing()) return;
            scope.removeFrameListener(waitForFadeListener);
            scope.performWithDelay(kLeaveDelayMs, [] { eng::rt().scenes().change("title"); });
        });
    }

    std::shared_ptr<eng::Image> addFrame() {
        auto frame = shell::newBackdrop(*group, kFrame.file);
        frame->name = "frame";
        return frame;
    }

    void setInitialState() {
        trayScale = play::pieceTable(pieceCount).trayScale;
        pieces.assign(static_cast<std::size_t>(pieceCount), Piece{});
        fillCount = pieceCount == 9 ? 9 : kTraySlots;
    }

    void addBoard(const std::shared_ptr<eng::ImageSheet>& sheet) {
        board = addImage(*group, kBoard.file, kBoard.width, kBoard.height, "board");
        board->anchorX = board->anchorY = 0;
        board->x = 94, board->y = 0;
        if (helpShown) group->insert(makeHelpPicture(sheet));
        frameOverlay = addFrame();
    }

    // The slot photo behind the board. It shows the sheet's own decoded
    // photo, so the file is read and uploaded once per visit.
    std::shared_ptr<eng::Image> makeHelpPicture(const std::shared_ptr<eng::ImageSheet>& sheet) const {
        auto help = std::make_shared<eng::Image>();
        help->name = "help";
        help->file = sheet->file;
        help->dir = sheet->dir;
        help->texture = sheet->texture;
        help->srcW = static_cast<float>(sheet->texture->width());
        help->srcH = static_cast<float>(sheet->texture->height());
        help->width = 385, help->height = 320;
        help->x = 288, help->y = 160;
        help->alpha = 0.3f;
        return help;
    }

    // The pieces stand in the display list from the build on; each is cut
    // from the photo by its mask (and shows) in the first frames of the fade
    // in, a few a frame, so that no frame of the change stalls on every cut. The scene is still transparent then and takes no input.
    void buildPieces(const std::shared_ptr<eng::ImageSheet>& sheet) {
        const play::PieceTable& table = play::pieceTable(pieceCount);
        uncutMasks = loadMasks();
        for (int k = 1; k <= pieceCount; ++k) {
            const play::PieceRow& row = table.piece(k);
            Piece& p = piece(k);
            p.image = eng::newImage(group.get(), sheet, k);
            p.image->name = "piece" + std::to_string(k);
            p.image->anchorX = static_cast<float>(row.anchorAcross);
            p.image->anchorY = static_cast<float>(row.anchorDown);
            p.image->texture = nullptr;  // until it is cut
            setScale(p, traySize());
            p.picked = false;
            p.target = {static_cast<float>(row.targetPoint.x), static_cast<float>(row.targetPoint.y)};
        }
        photoSheet = sheet;
        cutListener = scope.addFrameListener([this] { cutSomePieces(); });
    }

    void cutSomePieces() {
        if (++framesSeen <= kFramesBeforeCutting) return;
        const play::PieceTable& table = play::pieceTable(pieceCount);
        const auto factor = static_cast<float>(pieceSet.sheetFactor);
        for (int n = 0; n < kPiecesCutPerFrame && nextCut <= pieceCount; ++n, ++nextCut) {
            const play::PieceRow& row = table.piece(nextCut);
            piece(nextCut).image->setMask(uncutMasks[static_cast<std::size_t>(nextCut - 1)],
                                          row.maskOffset.across * factor, row.maskOffset.down * factor);
        }
        if (nextCut <= pieceCount) return;
        scope.removeFrameListener(cutListener);
        uncutMasks.clear();
    }

    // The masks of pieces 1 to n, in order of k.
    std::vector<std::shared_ptr<const eng::Mask>> loadMasks() const {
        std::vector<std::shared_ptr<const eng::Mask>> masks;
        for (int k = 1; k <= pieceCount; ++k) masks.push_back(eng::loadMask(maskFile(pieceCount, k, pieceSet)));
        return masks;
    }

    std::shared_ptr<eng::Image> makeOutline() {
        auto outline = addImage(*group, outlineFile(pieceCount), kOutlineWidth, kOutlineHeight, "outline");
        outline->x = 290, outline->y = 160;
        return outline;
    }

    std::shared_ptr<eng::Image> makeRandomizeButton() {
        auto button = addImage(*group, kRandomize.file, kRandomize.width, kRandomize.height, "randomize", kRandomize.scale);
        button->x = 43, button->y = 306;
        button->alpha = pieceCount < 13 ? 0.0f : 1.0f;
        return button;
    }

    std::shared_ptr<eng::Image> makeBackArrow() {
        auto arrow = addImage(*group, kBackArrow.file, kBackArrow.width, kBackArrow.height, "backarrow", kBackArrow.scale);
        if (sideways) {
            arrow->rotation = -90;
            arrow->x = 443, arrow->y = 19;
        } else {
            arrow->x = 443, arrow->y = 301;
        }
        return arrow;
    }

    void loadRewardPicture() {
        const ScenePicture& p = stars() ? kStar : kBubble;
        const auto [width, height] = eng::rt().shownPixels(p.width, p.height, p.scale);
        rewardPicture = eng::rt().loadTextureShownAt(p.file, eng::Dir::Resource, width, height);
    }

    void setUpParticles() {
        auto& ps = eng::particles();
        sparkle = scope.createEmitter("E1", 0, 0, 0, false, false);
        ps.createParticleType("FairyDust", play::fairyDust());
        ps.attachParticleType("E1", "FairyDust", 10, 500, 0);
        rewardKind = drawWhole(1, 2);
        rewardStyle = sideways           ? RewardStyle::DriftingBubbles
                      : rewardKind == 1 ? RewardStyle::FallingStars
                                        : RewardStyle::RisingBubbles;
        sparkle->x = 348, sparkle->y = 254;
        burst = scope.createEmitter("E3", 0, 0, 0, false, false);
        popSound = scope.loadSound("pop.wav");
        ps.setEmitterSound("E3", popSound, 0, eng::SoundOptions{0, 0});
        if (stars()) {
            ps.createParticleType("BigSplat", play::confettiBurst());
            ps.attachParticleType("E3", "BigSplat", 6, 500, 0);
        } else {
            ps.createParticleType("BigSplat", play::splatBurst());
            ps.createParticleType("SmallSplats", play::smallSplats());
            ps.attachParticleType("E3", "BigSplat", 1, 500, 0);
            ps.attachParticleType("E3", "SmallSplats", 5, 500, 0);
        }
        ps.setEmitterScale("E3", 0.45f);
        burst->x = 348, burst->y = 254;
        loadRewardPicture();
    }

    void registerListeners() {
        scope.setTouchListener(*backArrow, [this](const eng::TouchEvent& e) { return onBackArrowTouch(e); });
        std::vector<int> order{4, 3, 2, 1, 5, 6, 7, 8, 9};
        for (int k = 10; k <= pieceCount; ++k) order.push_back(k);
        for (int k : order)
            scope.setTouchListener(*piece(k).image, [this, k](const eng::TouchEvent& e) { return onPieceTouch(k, e); });
        scope.setTouchListener(*randomizeButton, [this](const eng::TouchEvent& e) { return onRandomizeTouch(e); });
        frameListener = scope.addFrameListener([this] { onFrame(); });
    }

    // ---- tray ----

    void deal() {
        while (filledSlotCount < fillCount) {
            const int k = drawWhole(1, pieceCount);
            Piece& p = piece(k);
            if (p.picked) continue;
            const auto slotIndex = static_cast<std::size_t>(
                std::find(slotFilled.begin(), slotFilled.end(), false) - slotFilled.begin());
            p.trayPosition = kTraySlotPositions[slotIndex];
            slotFilled[slotIndex] = true;
            ++filledSlotCount;
            p.picked = true;
        }
    }

    void hideUndealt() {
        for (Piece& p : pieces)
            if (!p.picked) {
                p.image->visible = false;
                p.trayPosition = {};
            }
    }

    void showDealt() {
        for (Piece& p : pieces)
            if (p.picked) p.image->visible = true;
    }

    static void putAtTrayPosition(Piece& p) {
        p.image->x = p.trayPosition.x;
        p.image->y = p.trayPosition.y;
    }

    void placeInitially() {
        deal();
        hideUndealt();
        for (Piece& p : pieces) putAtTrayPosition(p);
    }

    void fadeRandomizeButtonWhenTrayIsEnough() {
        if (unplacedCount() >= 13 || fadeDone) return;
        eng::TweenSpec fade;
        fade.alpha = 0.0f;
        fade.time = kRandomizeFadeMs;
        scope.tween(randomizeButton, fade);
        fadeDone = true;
    }

    // A hidden piece takes the slot the placed piece freed, while enough wait.
    void refill() {
        if (unplacedCount() <= 11) return;
        int k = drawWhole(1, pieceCount);
        for (int tries = 0; piece(k).picked; ++tries) {
            if (tries == pieceCount) return;
            k = k % pieceCount + 1;
        }
        Piece& p = piece(k);
        p.trayPosition = freedSlot;
        putAtTrayPosition(p);
        p.picked = true;
        p.image->visible = true;
    }

    void randomize() {
        if (unplacedCount() <= kMostUnplacedForFade) return;
        filledSlotCount = 0;
        slotFilled.fill(false);
        for (Piece& p : pieces)
            if (!p.placed) p.picked = false;
        deal();
        showDealt();
        hideUndealt();
        for (Piece& p : pieces)
            if (!p.placed) putAtTrayPosition(p);
    }

    // ---- buttons ----

    // Only the touch that pressed a button acts, on a release inside its hit
    // box; a press goes to nothing beneath.
    bool onBackArrowTouch(const eng::TouchEvent& e) {
        return shell::pushButton(*backArrow, {.actStaysDimmed = true}, backArrowPressed, clickSound, e,
                                 [this] { leave(); });
    }

    // Once its fade has begun the tween owns the button's alpha, so a press
    // can no longer bring it back.
    bool onRandomizeTouch(const eng::TouchEvent& e) {
        return shell::pushButton(*randomizeButton, {.dims = !fadeDone}, randomizePressed, clickSound, e,
                                 [this] { randomize(); });
    }

    // ---- drag and snap ----

    bool onPieceTouch(int k, const eng::TouchEvent& e) {
        Piece& p = piece(k);
        if (e.phase == eng::Phase::Began || (e.phase == eng::Phase::Moved && handFree))
            pickUp(p, e);
        else if (e.phase == eng::Phase::Moved && p.isFocus)
            follow(p, e);
        else if ((e.phase == eng::Phase::Ended || e.phase == eng::Phase::Cancelled) && p.isFocus)
            letGo(p);
        if (e.phase == eng::Phase::Ended) {
            if (withinSnapWindow(p))
                snap(p);
            else
                miss(p);
        }
        return true;
    }

    void pickUp(Piece& p, const eng::TouchEvent& e) {
        handFree = false;
        p.image->toFront();
        eng::rt().setFocus(p.image.get());
        p.held = true;
        eng::rt().playSound(pickUpSound);
        p.isFocus = true;
        p.x0 = e.x - p.image->x;
        p.y0 = e.y - p.image->y;
    }

    static void follow(Piece& p, const eng::TouchEvent& e) {
        p.image->x = e.x - p.x0;
        p.image->y = e.y - p.y0;
    }

    void letGo(Piece& p) {
        eng::rt().setFocus(nullptr);
        p.isFocus = false;
        handFree = true;
    }

    bool withinSnapWindow(const Piece& p) const {
        const float m = snapTolerance;
        const float x = p.image->x, y = p.image->y;
        return p.target.x - m < x && x < p.target.x + m && p.target.y - m < y && y < p.target.y + m;
    }

    // A piece released before it has grown is set to full size too, so that
    // placed pieces always fit the picture.
    void snap(Piece& p) {
        p.image->x = p.target.x;
        p.image->y = p.target.y;
        setScale(p, fullSize());
        closeSeams(p);
        sparkle->x = p.target.x;
        sparkle->y = p.target.y;
        // The sparkle is drawn where its emitter lies: over the piece it
        // celebrates, under the arrow.
        sparkle->toFront();
        backArrow->toFront();
        eng::rt().playSound(chimeSound);
        eng::particles().startEmitter("E1");
        p.image->clearTouchListener();
        p.placed = true;
        ++placedCount;
        fadeRandomizeButtonWhenTrayIsEnough();
        freedSlot = p.trayPosition;
        refill();
        testCompletion();
    }

    // The piece lies over every piece placed before it: along their seams it
    // is shown whole, so the finished board is the photo with nothing of the
    // board behind showing through.
    void closeSeams(Piece& p) {
        std::vector<const eng::Image*> placed;
        for (const Piece& other : pieces)
            if (other.placed) placed.push_back(other.image.get());
        p.image->closeSeamsOver(placed);
    }

    void miss(Piece& p) {
        p.held = false;
        eng::rt().playSound(returnSound);
    }

    // ---- completion and reward ----

    void testCompletion() {
        if (!std::all_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.placed; })) return;
        complete = true;
        backArrow->toFront();
        frameOverlay->toFront();
        frameOnTop = true;
        eng::rt().playSound(applauseSound);
        // Nothing is cut any more: the decoded photo goes.
        if (photoSheet) photoSheet->pixels.reset();
    }

    void rewardStep() {
        if (nextRewardIndex <= kMostRewardItems) spawnRewardItem();
        for (RewardItem& item : rewardItems) moveRewardItem(item);
        for (RewardItem& item : rewardItems) item.image->toFront();
    }

    void spawnRewardItem() {
        std::shared_ptr<eng::Image> image;
        float speed = 0;
        switch (rewardStyle) {
            case RewardStyle::FallingStars: {
                if (drawWhole(1, 10) != 7) return;
                image = addImage(*group, kStar.file, kStar.width, kStar.height, "star");
                image->x = static_cast<float>(drawWhole(103, 400));
                image->y = -20;
                speed = static_cast<float>(drawWhole(5, 10)) * 0.1f;
                const float direction = drawWhole(1, 2) == 2 ? 1.0f : -1.0f;
                eng::TweenSpec spin;
                spin.rotation = speed * 1000 * direction;
                spin.time = 20000;
                scope.tween(image, spin);
                break;
            }
            case RewardStyle::RisingBubbles:
                if (drawWhole(1, 7) != 7) return;
                image = addImage(*group, kBubble.file, kBubble.width, kBubble.height, "bubble");
                image->x = static_cast<float>(drawWhole(103, 400));
                image->y = 360;
                speed = static_cast<float>(drawWhole(1, 2));
                break;
            case RewardStyle::DriftingBubbles:
                if (drawWhole(1, 7) != 7) return;
                image = addImage(*group, kBubble.file, kBubble.width, kBubble.height, "bubble");
                image->x = 520;
                image->y = static_cast<float>(drawWhole(60, 300));
                speed = static_cast<float>(drawWhole(1, 2));
                break;
        }
        const std::size_t index = rewardItems.size();
        scope.setTouchListener(*image, [this, index](const eng::TouchEvent& e) { return onRewardItemTouch(index, e); });
        rewardItems.push_back(RewardItem{image, speed});
        ++nextRewardIndex;
    }

    void moveRewardItem(RewardItem& item) const {
        switch (rewardStyle) {
            case RewardStyle::FallingStars: item.image->y += item.speed; break;
            case RewardStyle::RisingBubbles: item.image->y -= item.speed; break;
            case RewardStyle::DriftingBubbles: item.image->x -= item.speed; break;
        }
    }

    bool onRewardItemTouch(std::size_t index, const eng::TouchEvent& e) {
        if (e.phase != eng::Phase::Began) return true;
        if (!stars()) tintSplats();
        burst->rotation = drawAngle();
        burst->x = e.x;
        burst->y = e.y;
        // Like the sparkle, the burst lies just below the back arrow, so that
        // a burst near the corner never hides it.
        burst->toFront();
        backArrow->toFront();
        rewardItems[index].image->visible = false;
        eng::particles().startEmitter("E3", true);
        return true;
    }

    void tintSplats() {
        chosencolor = drawWhole(1, play::kSplatColours);
        const eng::Color colour = play::splatColour(chosencolor);
        auto& ps = eng::particles();
        for (const char* type : {"BigSplat", "SmallSplats"})
            if (auto* properties = ps.typeProperties(type)) properties->startColour = colour;
    }

    // ---- per frame ----

    void onFrame() {
        eng::particles().update();
        if (complete) rewardStep();
        if (frameOnTop) frameOverlay->toFront();
        for (int k = pieceCount; k >= 1; --k)
            if (!piece(k).placed) stepPiece(piece(k));
    }

    static void setScale(Piece& p, double scale) {
        p.image->xScale = p.image->yScale = static_cast<float>(scale);
    }

    void stepPiece(Piece& p) {
        const double scale = p.image->xScale;
        if (p.held) {
            if (scale < fullSize() - kScaleSlack) {
                const double grown = scale + kGrowStep * fullSize();
                setScale(p, grown > fullSize() - kScaleSlack ? fullSize() : grown);
            }
            return;
        }
        if (scale > traySize() + kScaleSlack) {
            const double shrunk = scale - kShrinkStep * fullSize();
            setScale(p, shrunk < traySize() + kScaleSlack ? traySize() : shrunk);
        }
        glideTowardTray(p);
    }

    // Fast while far, then a unit a frame, stopping within a unit of the slot.
    static void glideTowardTray(Piece& p) {
        float& x = p.image->x;
        float& y = p.image->y;
        const Point s = p.trayPosition;
        if (x - s.x > kGlideStep) x -= kGlideStep;
        if (x - s.x > kCreepStep && x - s.x <= kGlideStep) x -= kCreepStep;
        if (y - s.y > kGlideStep) y -= kGlideStep;
        if (y - s.y > kCreepStep && y - s.y <= kGlideStep) y -= kCreepStep;
        if (x - s.x < -kGlideStep) x += kGlideStep;
        if (x - s.x >= -kGlideStep && x - s.x < -kCreepStep) x += kCreepStep;
        if (y - s.y < -kGlideStep) y += kGlideStep;
        if (y - s.y >= -kGlideStep && y - s.y < -kCreepStep) y += kCreepStep;
    }

    // ---- leaving ----

    void leave() {
        auto& rt = eng::rt();
        rt.stopAllSounds();
        releaseSounds();
        eng::particles().cleanUp();
        scope.releaseSound(popSound);
        for (Piece& p : pieces)
            if (!p.placed) p.image->clearTouchListener();
        for (RewardItem& item : rewardItems) item.image->clearTouchListener();
        randomizeButton->clearTouchListener();
        backArrow->clearTouchListener();
        scope.removeFrameListener(frameListener);
        scope.performWithDelay(kLeaveDelayMs, [] { eng::rt().scenes().change("title"); });
    }
};

}  // namespace

void decodeAhead() {
    const int count = pieceCountIn(*eng::Box::open("settings"));
    const play::PieceSet set = play::pieceSetFor(eng::rt().contentScale());
    auto& rt = eng::rt();
    for (const ScenePicture& p : {kFrame, kBoard, kBackArrow, kRandomize})
        rt.decodeShownAhead(p.file, p.width, p.height, p.scale);
    rt.decodeShownAhead(outlineFile(count), kOutlineWidth, kOutlineHeight);
    for (int k = 1; k <= count; ++k) rt.decodeMaskAhead(maskFile(count, k, set));
    // The sparkle of every pick, which the particle system decodes itself.
    rt.decodeFileAhead(play::fairyDust().image, eng::Dir::Resource, true);
    if (!rt.backend().supportsBlend(eng::Blend::Subtract))
        for (const char* file : kBurstPictures) rt.decodeFileAhead(file, eng::Dir::Resource, true);
}

void decodePhotoAhead() {
    auto settings = eng::Box::open("settings");
    const auto slot = pickedSlot(*settings);
    if (!slot) return;
    const PhotoSheet photo = slotPhotoSheet(*slot, pieceCountIn(*settings), play::pieceSetFor(eng::rt().contentScale()));
    eng::decodeImageSheetAhead(photo.file, eng::Dir::Documents, photo.data, photo.shownAt);
}

eng::GroupPtr new_(eng::Scope& scope) {
    auto scene = scope.keep(std::make_shared<PlayScene>(scope));
    scene->build();
    return scene->group;
}

}  // namespace puzzle1
