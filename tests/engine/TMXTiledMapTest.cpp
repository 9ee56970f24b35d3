/*
 * Loads a small tiled map as a node tree and checks its layers, gids, drawing, objects and
 * coordinate conversions. The map is 4 x 3 tiles of 16 pixels, so 64 x 48. Tile rows count down
 * from the top as in the file, while points in map space count up from the bottom, and many
 * expected values come from that flip. The fixture loads the map anew for each test, so edits to
 * gids, visibility or position do not reach the next one.
 */
#include <gtest/gtest.h>

#include "engine/FileUtils.h"
#include "engine/RecordingCanvas.h"
#include "engine/RenderTree.h"
#include "engine/TMXTiledMap.h"
#include "engine/TextureCache.h"
#include "support/HeadlessApp.h"

using namespace engine;

class TMXTiledMapTest : public pwtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    FileUtils::GetInstance().Reset();
    FileUtils::GetInstance().SetResourceRoot(PW_TEST_DATA "/drawables");
    map = TMXTiledMap::Create("maps/map.tmx");
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests may use
    // map without checking it.
    ASSERT_TRUE(map);
  }
  void TearDown() override {
    // The map goes first, because as a fixture member it would otherwise hold its textures until
    // after the cache and the engine have been torn down.
    map.reset();
    TextureCache::GetInstance().RemoveAllTextures();
    FileUtils::GetInstance().Reset();
    EngineTest::TearDown();
  }
  // Renders the map as it stands now and returns just the image draws, one for each tile drawn.
  std::vector<ImageDraw> Draw() {
    RecordingCanvas canvas;
    RenderTree(map.get(), canvas);
    return canvas.Images();
  }
  TMXTiledMapPtr map;
};

TEST_F(TMXTiledMapTest, LayersAreChildNodesInFileOrder) {
  EXPECT_EQ(map->GetContentSize(), Size(64, 48));
  EXPECT_EQ(map->GetAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(map->GetMapSize(), Size(4, 3));
  EXPECT_EQ(map->GetTileSize(), Size(16, 16));
  const auto& layers = map->GetLayers();
  ASSERT_EQ(layers.size(), 3u);
  const char* names[] = {"ground", "phy", "deco"};
  for (size_t i = 0; i < layers.size(); ++i) {
    EXPECT_EQ(layers[i]->GetLayerName(), names[i]);
    // The z order equals the file index, so the first layer in the file is drawn at the back.
    EXPECT_EQ(layers[i]->GetLocalZOrder(), static_cast<int>(i));
    EXPECT_EQ(layers[i]->GetParent(), map.get());
    EXPECT_EQ(layers[i]->GetLayerSize(), Size(4, 3));
  }
  EXPECT_EQ(map->GetLayer("phy"), layers[1]);
  EXPECT_EQ(map->GetChildByName("phy"), layers[1]);
  EXPECT_EQ(map->GetLayer("none"), nullptr);
  EXPECT_EQ(layers[1]->GetProperties().at("kind"), "walk");
  EXPECT_EQ(layers[2]->GetOpacity(), 128);
  // The same address twice shows that GetData returns a reference to one object and not a fresh
  // copy.
  EXPECT_EQ(&map->GetData(), &map->GetData());
  EXPECT_EQ(map->GetData().layers.size(), 3u);
}

TEST_F(TMXTiledMapTest, ReadAndWriteGids) {
  auto phy = map->GetLayer("phy");
  EXPECT_EQ(phy->GetTileGIDAt(0, 1), 4u);
  EXPECT_EQ(phy->GetTileGIDAt(3, 2), 1u);
  EXPECT_EQ(phy->GetTileGIDAt(2, 0), 0u);
  EXPECT_EQ(phy->GetTileGIDAt(9, 9), 0u) << "outside reads as no tile";
  EXPECT_EQ(phy->GetTileGIDAt(-1, 0), 0u);

  // The gid comes first, then column and row.
  EXPECT_TRUE(phy->SetTileGID(2, 0, 0));
  EXPECT_EQ(phy->GetTileGIDAt(0, 0), 2u);
  EXPECT_EQ(map->GetData().Layer("phy")->GidAt(0, 0), 2u) << "the map's data sees the change";
  EXPECT_TRUE(phy->SetTileGID(0x80000003u, 1, 0));
  EXPECT_EQ(phy->GetTileGIDAt(1, 0), 3u) << "flip bits stripped";
  // Gid 0 erases the tile and is accepted, although no tileset owns it.
  EXPECT_TRUE(phy->SetTileGID(0, 0, 1));
  EXPECT_EQ(phy->GetTileGIDAt(0, 1), 0u);

  EXPECT_FALSE(phy->SetTileGID(99, 0, 0));
  EXPECT_TRUE(LogContains("no tileset has gid 99"));
  // Gid 1 is valid here; column 4 is what fails, as columns run from 0 to 3.
  EXPECT_FALSE(phy->SetTileGID(1, 4, 0));
  EXPECT_TRUE(LogContains("outside"));
  // Neither refused write has changed the tile set above.
  EXPECT_EQ(phy->GetTileGIDAt(0, 0), 2u);
}

TEST_F(TMXTiledMapTest, TilesDrawFromTheirTilesetAndHiddenLayersDoNot) {
  map->SetPosition(40, 20);
  auto images = Draw();
  ASSERT_EQ(images.size(), 12u + 3u) << "ground is full, phy has three tiles, deco none";
  // Ground's first row: gids 1..4 cut with a 1 px margin and 2 px spacing, two columns.
  const Rect sources[] = {Rect(1, 1, 16, 16), Rect(19, 1, 16, 16), Rect(1, 19, 16, 16),
                          Rect(19, 19, 16, 16)};
  // Gid 2 is cut at x = 1 + 16 + 2 = 19. Gid 3 starts the image's second row, at y 19. On screen
  // the file's first row is the top one, two tiles of 16 above the map's bottom edge, hence y = 20
  // + 32.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(images[i].source, sources[i]) << i;
    EXPECT_EQ(images[i].size, Size(16, 16));
    EXPECT_EQ(images[i].world.Apply(images[i].offset), Vec2(40 + 16.0f * i, 20 + 32)) << i;
  }
  EXPECT_NE(images[0].path.find("maps/tiles.png"), std::string::npos);

  map->GetLayer("phy")->SetVisible(false);
  EXPECT_EQ(Draw().size(), 12u);

  // The game sets one blend on every layer; it reaches every tile drawn.
  for (const auto& layer : map->GetLayers())
    layer->SetBlendFunc(BlendFactor::One, BlendFactor::OneMinusSrcAlpha);
  // One and OneMinusSrcAlpha together are the premultiplied blend.
  for (const ImageDraw& d : Draw()) EXPECT_EQ(d.blend, BlendFunc::Premultiplied());
  auto ground = map->GetLayer("ground");
  ground->SetBlendAdditive(true);
  EXPECT_TRUE(ground->IsBlendAdditive());
  EXPECT_EQ(Draw()[0].blend, BlendFunc::Additive());
  // Turning additive off gives the normal blend, not the premultiplied one that was set before it.
  ground->SetBlendAdditive(false);
  EXPECT_EQ(ground->GetBlendFunc(), BlendFunc::Normal());
}

TEST_F(TMXTiledMapTest, ObjectGroupsInYUpMapSpace) {
  // An unknown group name gives null, so callers have to check before use.
  EXPECT_EQ(map->GetObjectGroup("Lv"), nullptr);
  const TmxObjectGroup* group = map->GetObjectGroup("Obj");
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->objects.size(), 3u);
  const TmxObject* tower = group->Find("tower1");
  ASSERT_NE(tower, nullptr);
  EXPECT_EQ(tower->type, "build");
  EXPECT_EQ(tower->x, 16);
  EXPECT_EQ(tower->y, 48 - 8) << "file y 8 from the top of a 48 px map";
  EXPECT_EQ(tower->width, 16);
  EXPECT_EQ(tower->height, 16);
  EXPECT_EQ(tower->properties.at("level"), "2");
  const TmxObject* spawn = group->Find("spawn");
  ASSERT_NE(spawn, nullptr);
  // Spawn lies 4 above the bottom edge, which is 44 from the top in the file.
  EXPECT_EQ(Vec2(spawn->x, spawn->y), Vec2(40, 4));
  const TmxObject* road = group->Find("road");
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->polyline.size(), 2u);
  // Polyline points are offsets from their object, so the flip just changes the sign of y: this
  // point lies 8 below the object's own position.
  EXPECT_EQ(road->polyline[1], Vec2(32, -8));
  // The spawn point lies on the bottom row of tiles.
  int tx = -1, ty = -1;
  // 40 / 16 falls in column 2, and y 4 is within the lowest 16 pixels, which is row 2 of rows 0 to
  // 2.
  ASSERT_TRUE(map->PointToTile(Vec2(spawn->x, spawn->y), tx, ty));
  EXPECT_EQ(tx, 2);
  EXPECT_EQ(ty, 2);
}

TEST_F(TMXTiledMapTest, TilesAndPointsThroughTheMapNode) {
  auto scene = app.Boot();
  auto holder = Node::Create();
  // The offset and the scale sit on the parent, so the world conversions must go through the whole
  // chain of nodes and not just the map.
  holder->SetPosition(40, 20);
  holder->SetScale(2);
  scene->AddChild(holder);
  holder->AddChild(map);

  // Row 0 is the top row, so its lower edge is at 48 - 16 = 32; the tile's centre is 8 further on
  // each axis.
  EXPECT_EQ(map->TileOrigin(1, 0), Vec2(16, 32));
  EXPECT_EQ(map->TileToPoint(1, 0), Vec2(24, 40));
  // The centre (24, 40) is doubled to (48, 80) and then moved by the holder's (40, 20).
  EXPECT_EQ(map->TileToWorld(1, 0), Vec2(40 + 48, 20 + 80));
  int tx = -1, ty = -1;
  ASSERT_TRUE(map->WorldToTile(Vec2(40 + 48, 20 + 80), tx, ty));
  EXPECT_EQ(tx, 1);
  EXPECT_EQ(ty, 0);
  ASSERT_TRUE(map->WorldToTile(Vec2(40, 20), tx, ty));
  EXPECT_EQ(tx, 0);
  EXPECT_EQ(ty, 2) << "the bottom-left corner is the last row";
  // Marker values that show whether a failed conversion writes to its outputs.
  tx = ty = 7;
  EXPECT_FALSE(map->WorldToTile(Vec2(39, 20), tx, ty));
  // The map is 64 * 2 = 128 wide in the world. Its left edge belongs to the first column, but the
  // right edge is already outside.
  EXPECT_FALSE(map->WorldToTile(Vec2(40 + 128, 30), tx, ty)) << "right edge is outside";
  EXPECT_EQ(tx, 7);
  // The layer gives the tile's position in map space, untouched by the holder's offset and scale.
  EXPECT_EQ(map->GetLayer("ground")->GetPositionAt(1, 0), map->TileOrigin(1, 0));
}

TEST_F(TMXTiledMapTest, MapsThatDoNotLoad) {
  EXPECT_EQ(TMXTiledMap::Create("maps/none.tmx"), nullptr);
  EXPECT_TRUE(LogContains("maps/none.tmx"));
  // Each load is judged by its own messages, so the log is emptied in between.
  ClearCapturedLog();
  EXPECT_EQ(TMXTiledMap::Create("maps/broken.tmx"), nullptr);
  EXPECT_TRUE(LogContains("maps/broken.tmx"));

  // A map whose tileset images are missing loads, says so, and draws no tiles.
  ClearCapturedLog();
  FileUtils::GetInstance().AddSearchPath(PW_TEST_DATA "/readers");
  auto bare = TMXTiledMap::Create(PW_TEST_DATA "/readers/map_csv.tmx");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(LogContains("terrain.png"));
  RecordingCanvas canvas;
  RenderTree(bare.get(), canvas);
  EXPECT_EQ(canvas.Count(RecordedCall::Kind::Image), 0u);
  // The layer's flag from the file becomes the node's visibility.
  EXPECT_FALSE(bare->GetLayer("phy")->IsVisible()) << "hidden in the file";
}
