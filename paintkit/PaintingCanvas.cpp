#include "paintkit/PaintingCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "paintkit/LineConfiguration.h"
#include "paintkit/PageFiles.h"
#include "paintkit/PreviewIcon.h"
#include "paintkit/SaveQueue.h"

namespace paintkit {
namespace {

std::vector<PaintingCanvas*>& Live() {
  static std::vector<PaintingCanvas*> live;
  return live;
}

PaintingCanvas::StrokeEndedCallback& SharedStrokeEnded() {
  static PaintingCanvas::StrokeEndedCallback callback;
  return callback;
}

// Beyond this many separate tile pieces one upload of their bounding box is cheaper.
constexpr size_t kMaxPieceUploads = 48;

}  // namespace

PaintingCanvas::PaintingCanvas() { Live().push_back(this); }

PaintingCanvas::~PaintingCanvas() { std::erase(Live(), this); }

void PaintingCanvas::SetStrokeEndedCallback(StrokeEndedCallback callback) { SharedStrokeEnded() = std::move(callback); }

PaintingCanvas* PaintingCanvas::Current() { return Live().empty() ? nullptr : Live().back(); }

void PaintingCanvas::Awake() {
  canvas_ = std::make_unique<PaintCanvas>(pixelWidth, pixelHeight);
  pixelWidth = canvas_->Width();
  pixelHeight = canvas_->Height();
  Open();
  world_ = engine::World::Current();
  if (world_) hook_ = world_->AddHook(engine::FramePhase::EndOfFrame, [this] { EndOfFrame(); });
}

void PaintingCanvas::Open() {
  if (!page) page = PageConfiguration::Selected();
  if (!page) {
    engine::Log::Info("No page selected: painting on a blank page that is not saved");
    return;
  }
  if (page->IsColoringPage()) {
    // Not kept in the resource cache: it goes with the page, not with the next scene's build.
    auto picture = engine::Resources::ReadPicture(page->iconResource, pixelWidth, pixelHeight);
    if (!picture || picture->Width() <= 0) {
      // A refused path was reported by Resources already.
      if (engine::Resources::IsSafePath(page->iconResource))
        engine::Log::Warning("Page '" + page->Id() + "': outline " + page->iconResource +
                             " could not be loaded; showing a blank page");
    } else if (picture->Width() == pixelWidth && picture->Height() == pixelHeight) {
      canvas_->SetOutline(picture);
    } else {
      canvas_->SetOutline(PaintCanvas::FitOutline(*picture, pixelWidth, pixelHeight));
    }
  }
  savePath_ = page->SavePath();
  iconPath_ = page->IconSavePath();
  // A try of an earlier save of this page may be writing its temporary files right now.
  SaveQueue::Wait(savePath_);
  PageFiles::RemoveStaleTemporaries(*page);
  // A drawing the disk did not take is newer than the file: the child finds what they drew.
  auto kept = SaveQueue::Unsaved(savePath_);
  if (kept && canvas_->LoadSnapshot(*kept)) {
    std::string why;
    if (SaveQueue::Failed(savePath_, &why))
      engine::Log::Warning("Page '" + page->Id() + "' opens with its drawing from memory; it is not saved yet (" + why +
                           ")");
  } else if (auto drawing = PageFiles::LoadDrawing(*page, pixelWidth, pixelHeight)) {
    canvas_->LoadPaint(drawing->Pixels(), drawing->Pitch());
  }
  savedRevision_ = canvas_->Revision();
  // Opening a page is a chance for pages the disk refused before.
  SaveQueue::RetryNow();
}

void PaintingCanvas::OnDestroy() {
  if (world_ && hook_) world_->RemoveHook(hook_);
  hook_ = 0;
  if (!canvas_) return;
  EndAllStrokes();
  // Leaving the scene: what was drawn must be on disk before the page can be opened again.
  SaveNow();
  if (!page) return;
  // Leaving is a chance too for a page the disk refused before (it may have room now).
  if (SaveQueue::Failed(savePath_)) SaveQueue::RetryNow();
  SaveQueue::Wait(savePath_);
  std::string why;
  if (SaveQueue::Failed(savePath_, &why))
    engine::Log::Error("Page '" + page->Id() + "' is left without being saved (" + why +
                       "); its drawing stays in memory while the app runs and is saved at the next chance");
}

bool PaintingCanvas::HasUnsavedChanges() const { return canvas_ && page && canvas_->Revision() != savedRevision_; }

void PaintingCanvas::SaveNow() {
  if (!HasUnsavedChanges() || canvas_->ActiveStrokeCount() > 0) return;
  savedRevision_ = canvas_->Revision();
  SaveRequest request;
  request.page = page->Id();
  request.drawingPath = savePath_;
  request.thumbnailPath = iconPath_;
  request.snapshot = canvas_->Snapshot();
  request.thumbnailWidth = PreviewIcon::Width();
  request.thumbnailHeight = PreviewIcon::Height();
  SaveQueue::Enqueue(savePath_, std::move(request));
}

void PaintingCanvas::EndOfFrame() {
  // Only once no finger is still drawing: a stroke group is one save.
  if (canvas_ && canvas_->ActiveStrokeCount() == 0) SaveNow();
}

bool PaintingCanvas::Undo() {
  if (!canvas_) return false;
  lastWorld_.clear();
  return canvas_->Undo();
}

bool PaintingCanvas::Clear() {
  if (!canvas_) return false;
  lastWorld_.clear();
  return canvas_->Clear();
}

// ---- strokes --------------------------------------------------------------------------

int PaintingCanvas::BeginStroke(engine::Vec2 world) {
  if (!canvas_ || leaving_) return 0;
  int id = canvas_->BeginStroke(LineConfiguration::Current(), WorldToCanvas(world));
  if (id) lastWorld_[id] = world;
  return id;
}

void PaintingCanvas::MoveStroke(int stroke, engine::Vec2 world) {
  auto it = lastWorld_.find(stroke);
  if (!canvas_ || it == lastWorld_.end()) return;
  it->second = world;
  canvas_->ContinueStroke(stroke, WorldToCanvas(world));
}

void PaintingCanvas::EndStroke(int stroke, engine::Vec2 world) {
  auto it = lastWorld_.find(stroke);
  if (!canvas_ || it == lastWorld_.end()) return;
  canvas_->ContinueStroke(stroke, WorldToCanvas(world));
  canvas_->EndStroke(stroke);
  lastWorld_.erase(it);
  if (onStrokeEnded) onStrokeEnded(world);
  // A copy: the callback may install another one.
  if (StrokeEndedCallback shared = SharedStrokeEnded()) shared(world);
}

void PaintingCanvas::EndStroke(int stroke) {
  auto it = lastWorld_.find(stroke);
  if (it != lastWorld_.end()) EndStroke(stroke, it->second);
}

void PaintingCanvas::EndAllStrokes() {
  while (!lastWorld_.empty()) EndStroke(lastWorld_.begin()->first);
  if (canvas_) canvas_->EndAllStrokes();
}

// ---- placement ------------------------------------------------------------------------

engine::Vec2 PaintingCanvas::WorldSize() const {
  if (worldSize.x > 0 && worldSize.y > 0) return worldSize;
  return {float(pixelWidth), float(pixelHeight)};
}

engine::Vec2 PaintingCanvas::WorldToCanvas(engine::Vec2 world) const {
  engine::Vec2 size = WorldSize();
  engine::Vec3 local = GetTransform()->InverseTransformPoint(world);
  // The canvas is centred on its object, y up in the world and down in its pixels.
  return {(local.x / size.x + 0.5f) * float(pixelWidth), (0.5f - local.y / size.y) * float(pixelHeight)};
}

engine::Vec2 PaintingCanvas::CanvasToWorld(engine::Vec2 px) const {
  engine::Vec2 size = WorldSize();
  engine::Vec3 local{(px.x / float(pixelWidth) - 0.5f) * size.x, (0.5f - px.y / float(pixelHeight)) * size.y, 0};
  return GetTransform()->TransformPoint(local).XY();
}

bool PaintingCanvas::ContainsWorld(engine::Vec2 world) const {
  engine::Vec2 p = WorldToCanvas(world);
  return p.x >= 0 && p.y >= 0 && p.x < float(pixelWidth) && p.y < float(pixelHeight);
}

// ---- display --------------------------------------------------------------------------

bool PaintingCanvas::EnsureTextures() {
  if (paintTexture_) return true;
  engine::Renderer* renderer = engine::Renderer::Current();
  if (!renderer || !renderer->Ok() || !canvas_) return false;
  if (texturesTried_) return false;
  texturesTried_ = true;
  paintTexture_ = renderer->CreateStreamingTexture(pixelWidth, pixelHeight);
  if (!paintTexture_) {
    engine::Log::Error("The painting canvas has no texture; the page cannot be shown");
    return false;
  }
  engine::Vec2 size = WorldSize();
  float ppu = float(pixelWidth) / size.x;
  // Sized by width; a world height out of proportion is drawn as a vertical scale.
  paintSprite_ = engine::Sprite::FromTexture(paintTexture_, {0.5f, 0.5f}, ppu);
  if (auto& outline = canvas_->Outline()) {
    outlineTexture_ = renderer->CreateTexture(outline);
    if (outlineTexture_) outlineSprite_ = engine::Sprite::FromTexture(outlineTexture_, {0.5f, 0.5f}, ppu);
  }
  canvas_->MarkAllDirty();
  return true;
}

void PaintingCanvas::UploadTexture() {
  if (!canvas_ || !EnsureTextures()) return;
  PixelRect bounds = canvas_->DirtyBounds();
  auto pieces = canvas_->TakeDirty();
  if (pieces.empty()) return;
  layerDirty_ = layerDirty_.Union(bounds);
  if (pieces.size() <= kMaxPieceUploads) {
    for (auto& p : pieces) {
      SDL_Rect r{p.rect.x, p.rect.y, p.rect.w, p.rect.h};
      paintTexture_->Update(p.pixels, p.pitch, &r);
    }
    return;
  }
  // Many tiles at once (undo of a clear, a loaded drawing, the first upload): their bounds,
  // a row of tiles at a time, so the staging never holds a page-sized copy.
  std::vector<uint8_t> band(size_t(bounds.w) * kTileSize * 4);
  for (int y = bounds.y; y < bounds.y + bounds.h;) {
    const int rows = std::min(kTileSize - y % kTileSize, bounds.y + bounds.h - y);
    canvas_->CopyPaint({bounds.x, y, bounds.w, rows}, band.data(), bounds.w * 4);
    SDL_Rect r{bounds.x, y, bounds.w, rows};
    paintTexture_->Update(band.data(), bounds.w * 4, &r);
    y += rows;
  }
}

void PaintingCanvas::LateUpdate() { UploadTexture(); }

void PaintingCanvas::Draw(const engine::RenderContext& context) {
  UploadTexture();
  if (leaving_ && layerSprite_ && layerDirty_.Empty()) {
    // Nothing changes under the falling curtain: the layer alone shows the page, and the
    // page-sized texture is not held beside the curtain.
    paintSprite_.reset();
    paintTexture_.reset();
    ShowLayer(context);
    return;
  }
  if (!paintSprite_) return;
  engine::Affine2D world = GetTransform()->LocalToWorld();
  engine::Vec2 size = WorldSize();
  // Sprites are sized by width; a world height out of proportion is a vertical scale.
  float sy = (size.y / size.x) * (float(pixelWidth) / float(pixelHeight));
  if (std::fabs(sy - 1) > 1e-4f) world = world * engine::Affine2D::TRS({0, 0, 0}, 0, {1, sy, 1});
  if (DrawFromLayer(context, context.worldToScreen * world)) return;
  context.DrawSprite(*paintSprite_, world, engine::Color::White());
  if (outlineSprite_) context.DrawSprite(*outlineSprite_, world, engine::Color::White());
}

void PaintingCanvas::LeavingPage() {
  // What is saved is what was seen: the strokes end here and no new one starts.
  EndAllStrokes();
  leaving_ = true;
}

void PaintingCanvas::ShowLayer(const engine::RenderContext& context) const {
  context.DrawSpriteScreen(*layerSprite_, {1, 0, 0, -1, float(layerArea_.x), float(layerArea_.y), 0},
                           engine::Color::White());
}

void PaintingCanvas::DropLayer() {
  layerSprite_.reset();
  layerTexture_.reset();
  layerArea_ = {0, 0, 0, 0};
}

bool PaintingCanvas::DrawFromLayer(const engine::RenderContext& context, const engine::Affine2D& screen) {
  // At one texel per pixel, unturned, the page's texels are copied as they are anyway.
  const float ppu = paintSprite_->pixelsPerUnit;
  const bool oneToOne = std::fabs(screen.b) < 1e-6f && std::fabs(screen.c) < 1e-6f &&
                        std::fabs(screen.a / ppu - 1) < 1e-4f && std::fabs(screen.d / ppu + 1) < 1e-4f;
  engine::Renderer* renderer = engine::Renderer::Current();
  if (oneToOne || !displayLayers || layerRefused_ || !renderer || !context.DrawsOnCpu()) {
    DropLayer();
    return false;
  }
  const SDL_Rect bounds = context.SpriteBounds(*paintSprite_, screen);
  if (bounds.w <= 0 || bounds.h <= 0) return false;
  std::vector<engine::LayerPart> parts{{paintSprite_.get(), screen, engine::Color::White()}};
  if (outlineSprite_) parts.push_back({outlineSprite_.get(), screen, engine::Color::White()});
  SDL_Rect part{0, 0, 0, 0};
  if (!layerTexture_ || std::memcmp(&bounds, &layerArea_, sizeof bounds) != 0 ||
      std::memcmp(&screen, &layerScreen_, sizeof screen) != 0) {
    // Placed anew (opened, resized, moved): drawn whole, in the same pixels when the size holds.
    if (!layerTexture_ || layerTexture_->Width() != bounds.w || layerTexture_->Height() != bounds.h) {
      DropLayer();
      layerTexture_ = renderer->CreateStreamingTexture(bounds.w, bounds.h);
      if (!layerTexture_) {
        layerRefused_ = true;
        return false;
      }
      layerSprite_ = engine::Sprite::FromTexture(layerTexture_, {0, 1}, 1);
    }
    layerArea_ = bounds;
    layerScreen_ = screen;
    part = bounds;
  } else if (!layerDirty_.Empty()) {
    part = context.SpriteTexelsOnScreen(*paintSprite_, screen,
                                        {layerDirty_.x, layerDirty_.y, layerDirty_.w, layerDirty_.h});
  }
  layerDirty_ = {};
  if (part.w > 0 && part.h > 0 && !context.DrawLayer(*layerTexture_, layerArea_, part, parts)) {
    engine::Log::Info("The page is not opaque everywhere; it is drawn without its display-size layer");
    layerRefused_ = true;
    DropLayer();
    return false;
  }
  ShowLayer(context);
  return true;
}

}  // namespace paintkit
