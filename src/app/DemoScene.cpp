/*
 * Builds a fixed demo screen in the constructor, puts it on the stage and then lives from events:
 * a click redraws the button and slides the circle, the wheel turns the square, a key updates the
 * read-out, and a resize repaints the background. The listeners capture this and are held in
 * subs_, so destroy drops them before it takes the scene apart.
 */
#include "DemoScene.h"

#include <string>

#include "platform/display/InputEvents.h"

using namespace platform;

namespace {
constexpr std::uint32_t kInk = 0x1d2433;
constexpr std::uint32_t kCircleColor = 0xf28c28;
constexpr unsigned kF11 = 122;
}  // namespace

DemoScene::DemoScene(Stage& stage) : stage_(&stage) {
  setName("demoScene");
  // Added first so that it lies beneath everything added later; its shape is drawn by resize.
  background_ = make<Shape>();
  addChild(background_);

  addLabel("Kelvor", 60, 36, 40, true);
  addLabel("Runtime demo: shapes, text input, keys, wheel and a button. F11: full screen.", 60, 92,
           20);

  circle_ = make<Shape>();
  circle_->graphics().lineStyle(3, kInk);
  circle_->graphics().beginFill(kCircleColor);
  // Drawn around its own origin, so setPosition and the tween in doButtonClick move the centre.
  circle_->graphics().drawCircle(0, 0, 70);
  circle_->graphics().endFill();
  circle_->setPosition(200, 250);
  addChild(circle_);

  auto panel = make<Shape>();
  // The gradient box has the size of the rectangle below, so the two colours span exactly its
  // width.
  panel->graphics().beginGradientFill(GradientType::Linear, {0x3a7bd5, 0x00d2ff}, {1, 1}, {0, 255},
                                      Graphics::createGradientBox(220, 140));
  panel->graphics().drawRoundRect(0, 0, 220, 140, 30);
  panel->graphics().endFill();
  panel->setPosition(360, 180);
  addChild(panel);

  // Drawn around its centre so that it turns in place.
  turner_ = make<Container>();
  turner_->graphics().lineStyle(4, 0x2c3e50);
  turner_->graphics().beginFill(0x8e44ad);
  turner_->graphics().drawRect(-60, -60, 120, 120);
  turner_->graphics().endFill();
  turner_->setPosition(kTurnerX, kTurnerY);
  turner_->setRotation(20);
  addChild(turner_);

  auto veil = make<Shape>();
  veil->graphics().beginFill(0xe74c3c, 0.5);
  veil->graphics().drawEllipse(0, 0, 260, 160);
  veil->graphics().endFill();
  veil->setPosition(750, 170);
  addChild(veil);
  addLabel("Turn the wheel over the square.", 640, 340, 16);

  addLabel("Type here:", 60, 390, 20);
  input_ = make<TextField>();
  input_->setType(TextFieldType::Input);
  input_->setDefaultTextFormat(TextFormat("Lato", 24, kInk));
  input_->setBorder(true);
  input_->setBorderColor(0x8895a7);
  input_->setBackground(true);
  input_->setBackgroundColor(0xffffff);
  input_->setPosition(60, 424);
  input_->setWidth(520);
  input_->setHeight(40);
  addChild(input_);
  keyLabel_ = addLabel("Last key: none", 620, 430, 22);

  button_ = make<Container>();
  button_->setName("demoButton");
  button_->setButtonMode(true);
  // The face and the label don't take the mouse themselves, so a click on either counts as one on
  // button_, where the listener is.
  button_->setMouseChildren(false);
  button_->setPosition(kButtonX, kButtonY);
  buttonFace_ = make<Shape>();
  button_->addChild(buttonFace_);
  buttonLabel_ = make<TextField>();
  buttonLabel_->setDefaultTextFormat(TextFormat("Lato", 26, 0xffffff));
  buttonLabel_->setAutoSize(TextFieldAutoSize::Center);
  button_->addChild(buttonLabel_);
  addChild(button_);
  // Needs both buttonFace_ and buttonLabel_, so it comes after they are made.
  drawButton();

  subs_.push_back(button_->on(MouseEvent::CLICK, [this](Event&) { doButtonClick(); }));
  subs_.push_back(turner_->on(MouseEvent::MOUSE_WHEEL, [this](Event& e) {
    // Five degrees for each unit of delta: a delta of 3 takes the square from 20 to 35, and a
    // negative one turns it back.
    turner_->setRotation(turner_->rotation() + 5 * static_cast<MouseEvent&>(e).delta);
  }));
  // Listens on the stage, not on the scene, so keys count wherever the focus is. This is also why
  // destroy must clear subs_: the stage outlives the scene.
  subs_.push_back(stage.on(KeyboardEvent::KEY_DOWN, [this](Event& e) {
    lastKeyCode_ = static_cast<KeyboardEvent&>(e).keyCode;
    keyLabel_->setText("Last key: " + std::to_string(lastKeyCode_));
    if (lastKeyCode_ == kF11) stage_->requestFullScreen(!stage_->fullScreen());
  }));
  subs_.push_back(stage.on(Event::RESIZE, [this](Event&) { resize(); }));

  // No resize event has come yet, so the background is drawn once by hand.
  resize();
  stage.addChild(Ref<DisplayObject>(this));
}

DemoScene::~DemoScene() = default;

Ref<TextField> DemoScene::addLabel(const std::string& text, double x, double y, double size,
                                   bool bold) {
  auto t = make<TextField>();
  TextFormat f("Lato", size, kInk);
  f.bold = bold;
  t->setDefaultTextFormat(f);
  t->setAutoSize(TextFieldAutoSize::Left);
  t->setSelectable(false);
  t->setText(text);
  t->setPosition(x, y);
  addChild(t);
  return t;
}

// Clears first, because drawing adds to what the shape already holds and old rectangles would pile
// up.
void DemoScene::resize() {
  background_->graphics().clear();
  background_->graphics().beginFill(kBackgroundColor);
  background_->graphics().drawRect(0, 0, stage_->stageWidth(), stage_->stageHeight());
  background_->graphics().endFill();
}

void DemoScene::drawButton() {
  // An odd number of clicks means on, the same test doButtonClick uses for the circle, so colour
  // and position stay in step.
  bool on = clicks_ % 2 == 1;
  Graphics& g = buttonFace_->graphics();
  g.clear();
  g.beginFill(on ? kButtonClickedColor : kButtonColor);
  g.drawRoundRect(0, 0, kButtonW, kButtonH, 24);
  g.endFill();
  buttonLabel_->setText(clicks_ == 0 ? "Click me" : "Clicked " + std::to_string(clicks_) + "×");
  // Placed after setText, since the width depends on the text: a label 120 wide in the 260 wide
  // button starts at x 70.
  buttonLabel_->setPosition((kButtonW - buttonLabel_->width()) / 2,
                            (kButtonH - buttonLabel_->height()) / 2);
}

void DemoScene::doButtonClick() {
  ++clicks_;
  drawButton();
  // The circle slides to the other side of its spot.
  if (tween_) tween_->stop();
  tween_ = Tween::to(circle_.get(), clicks_ % 2 == 1 ? 260 : 200, 250, 400);
}

void DemoScene::destroy() {
  // Holds a reference until the end, so that detaching from the stage can't delete the scene while
  // this method still runs.
  Ref<DisplayObject> keep(this);
  subs_.clear();
  if (tween_) {
    tween_->stop();
    tween_ = nullptr;
  }
  removeChildren();
  dispose();
}
