import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui import *
# python3 samples/tools/game_scene.py OUT.scene RULES.json: the round's scene; the rules table gives the marquee
# its text (the round itself loads the table from the content package).
rules=open(sys.argv[2], encoding="utf-8").read()
import csv
# Labels start with their Chinese text; LocalizedText shows the player's language a moment later.
words={row[0]:row[1] for row in csv.reader(open(os.path.join(os.path.dirname(sys.argv[2]),"Localization.csv"),encoding="utf-8"))}
b=B()
SPRITES="Assets/HotUpdateResources/Sprites/"
def sprite(name): return {"bundle":"sprites.ab","asset":SPRITES+name}
def world(name,x,y,parent=None,active=True):
    o=b.obj(name,parent,plain=True,active=active); o["transform"]["position"]=[x,y,0]; return o
def renderer(o,name,ppu,order=0,color=None):
    f={"sprite":sprite(name),"pixelsPerUnit":ppu,"sortingOrder":order}
    if color: f["color"]=color
    return b.comp(o,"Engine.SpriteRenderer",f)
def bind(o, cls, fields=()):
    b.comp(o,"Velmor.Core.ClassBind",{"scriptsToBind":[{"classNamespace":"HotUpdateScripts","className":cls,"activeAfter":True,"fields":list(fields)}]})
def objs(name,os): return {"fieldName":name,"fieldType":8,"sceneObjectTypeList":[ref(o) for o in os]}
def obj(name,o): return {"fieldName":name,"fieldType":3,"sceneObject":ref(o)}
def part(name,o): return {"fieldName":name,"fieldType":4,"sceneObject":ref(o)}
def hot(btn,method):
    relay=b.comp(btn,"Game.UI.HotMethodCall",{"typeFullName":"HotUpdateScripts.Menu","methodName":method})
    [c for c in btn["components"] if c["type"]=="Engine.UI.Button"][0]["fields"]["onClick"]=[{"target":ref(relay),"method":"Invoke"}]
def label(parent,name,key,size,color=(1,1,1,1),rect=None,align=4):
    o,_=text(b,parent,name,words.get(key,""),size,color,rect=rect,align=align)
    b.comp(o,"Velmor.Core.LocalizedText",{"key":key})
    return o
def localized_button(parent,name,key,rect,color=(0.16,0.55,0.95,1),size=30):
    o,_=button(b,parent,name,words.get(key,""),rect,color,size=size)
    b.comp([c for c in b.objs if c["parent"]==o["id"] and c["name"]=="Text"][0],"Velmor.Core.LocalizedText",{"key":key})
    return o
# A number the round writes (a Text, left-aligned).
def number(parent,name,rect,size,color=(1,1,1,1)):
    o,_=text(b,parent,name,"0",size,color,rect=rect|{"pivot":[0,0.5]},align=3)
    return o

cam=world("Main Camera",0,0); cam["transform"]["position"]=[0,0,-10]
camera=b.comp(cam,"Engine.Camera",{"orthographicSize":5,"backgroundColor":[0.42,0.68,0.93,1]})
# Taps on the world's objects (a bomb is defused by a tap) come through the camera's distributor.
b.comp(cam,"Game.Logic.Raycast2DDistributor",{"currentCamera":ref(camera)})
es=b.obj("EventSystem",plain=True); b.comp(es,"Engine.UI.EventSystem",{})

# The sky and the ground.
for i,(x,y,s) in enumerate([(-6,2.2,0.35),(1,1.2,0.25),(6.5,2.6,0.45)]):
    c=world("Cloud%d"%i,x,y); renderer(c,"cloud.png",72,-10)
    bind(c,"Drifter",[{"fieldName":"speed","fieldType":0,"value":str(s)},{"fieldName":"edge","fieldType":0,"value":"11"}])
renderer(world("Hills",0,-5+170/144),"hill.png",72,-5)

# The falling things, copied by the round.
items=world("Templates",0,20)
templates=[]
for kind,radius in (("coin",0.38),("bomb",0.36),("gem",0.36)):
    t=world(kind,0,20,items,active=False)
    renderer(t,kind+".png",72,5)
    b.comp(t,"Engine.Rigidbody2D",{"bodyType":0,"gravityScale":0,"freezeRotation":True})
    b.comp(t,"Engine.CircleCollider2D",{"isTrigger":True,"radius":radius})
    templates.append(t)

player=world("Player",0,-3.3)
b.comp(player,"Engine.Rigidbody2D",{"bodyType":1})
b.comp(player,"Engine.BoxCollider2D",{"isTrigger":True,"size":[1.1,1.0]})
# The trigger zone that scores: the round hears what it touches through its distributor.
b.comp(player,"Game.Logic.TriggerDistributor",{})
b.comp(player,"Engine.AudioSource",{"volume":0.8})
# The body walks by its sprite animator; the animation's event steps on FootSound's source.
body=world("Body",0,0,player); body["transform"].pop("position"); renderer(body,"player_0.png",72,10)
feet=b.comp(body,"Engine.AudioSource",{"volume":0.35})
b.comp(body,"Game.Logic.FootSound",{"audioSource":ref(feet)})
b.comp(body,"Engine.SpriteAnimator",{"clips":[{"name":"walk","frames":[sprite("player_%d.png"%f) for f in range(4)],"frameRate":6,"loop":True,
    "events":[{"time":1/6,"functionName":"PlayFootSound"}]}]})
sound=lambda name,file:{"fieldName":name,"fieldType":5,"path":"Assets/HotUpdateResources/Audio/"+file}
bind(player,"PlayerControl",[obj("body",body),part("feet",body),sound("coinSound","coin.wav"),sound("bombSound","bomb.wav"),sound("gemSound","gem.wav"),sound("stepSound","step.wav")])

gc=canvas(b,"GameCanvas",20)
hud=b.obj("Hud",gc,full())
gold=(1,0.93,0.45,1)
label(hud,"ScoreLabel","score",30,gold,rect=at(24,-34,120,50,0,1)|{"pivot":[0,0.5]},align=3)
score=number(hud,"Score",at(150,-34,200,50,0,1),36,gold)
label(hud,"BestLabel","best",22,(1,1,1,0.85),rect=at(24,-76,120,36,0,1)|{"pivot":[0,0.5]},align=3)
best=number(hud,"Best",at(150,-76,180,36,0,1),24,(1,1,1,0.85))
label(hud,"TimeLabel","time",26,rect=at(-40,-34,100,50,0.5,1),align=5)
clock=number(hud,"Clock",at(22,-34,80,50,0.5,1),36)
hearts=[]
for i in range(3):
    h=b.obj("Heart%d"%i,hud,at(-250+i*52,-36,44,40,1,1)); b.comp(h,"Engine.UI.Image",{"sprite":sprite("heart.png")}); hearts.append(h)
pause,_=button(b,hud,"Pause","II",at(-50,-36,64,56,1,1),(0.2,0.25,0.4,0.85),size=28); hot(pause,"Pause")
left,_=button(b,hud,"Left","←",at(100,80,150,110,0,0),(0.2,0.25,0.4,0.7),size=56); hot(left,"Left")
right,_=button(b,hud,"Right","→",at(-100,80,150,110,1,0),(0.2,0.25,0.4,0.7),size=56); hot(right,"Right")

# A marquee under the clock: what this version of the rules brought (its table's Chinese text).
bar=b.obj("NoticeBar",hud,at(0,-86,520,34,0.5,1)); image(b,bar,[0,0,0,0.35])
mask=b.obj("Mask",bar,{"anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0.5,0.5],"sizeDelta":[10,34]}); b.comp(mask,"Engine.UI.RectMask2D")
mainText=b.obj("Main",mask,{"anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0.5,1]})
mainComp=b.comp(mainText,"Engine.UI.Text",{"fontSize":22,"color":[1,0.95,0.6,1],"horizontalOverflow":1})
b.comp(mainText,"Engine.UI.ContentSizeFitter",{"horizontalFit":2,"verticalFit":2})
tempText=b.obj("Temp",mask,{"anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0.5,1],"anchoredPosition":[0,-60]})
tempComp=b.comp(tempText,"Engine.UI.Text",{"fontSize":22,"horizontalOverflow":1})
b.comp(tempText,"Engine.UI.ContentSizeFitter",{"horizontalFit":2,"verticalFit":2})
marquee=b.obj("Marquee",bar)
b.comp(marquee,"UI.ScrollText",{"text":words.get("news",""),"main":ref(mainComp),"temp":ref(tempComp),"scrollRect":tref(bar),"mainRect":tref(mainText),"mask":tref(mask),"tempRect":tref(tempText),"speed":3})
def panel(name,title,h=380,active=False,closes=False):
    p=b.obj(name,gc,full(),active=active)
    # A panel closed by its background takes the clicks there itself.
    image(b,p if closes else b.obj("Dim",p,full()),[0,0,0,0.45])
    image(b,b.obj("Panel",p,at(0,0,620,h)),[0.13,0.16,0.27,0.96])
    label(p,"Title",title,44,gold,rect=at(0,h/2-50,560,70))
    return p
start=panel("StartPanel","title",active=True)
# Tips a page at a time, turned by the arrows beside the page markers (ScrollWithPage).
tipsArea=b.obj("Tips",start,at(0,60,560,70))
tips=[label(tipsArea,"Tip%d"%i,k,24,rect=full()) for i,k in enumerate(("howto","tip2","tip3"))]
for t in tips[1:]: t["active"]=False
def arrow(name,label_,x):
    o,btn=button(b,start,name,label_,at(x,8,36,32),(0.3,0.34,0.45,1),size=22)
    return btn
prevTip=arrow("PrevTip","<",-110); nextTip=arrow("NextTip",">",110)
marker=b.obj("Marker",start,at(0,0,16,16),active=False); b.comp(marker,"Engine.UI.Image",{"color":[1,1,1,1]})
text(b,marker,"Number","",11,(0.1,0.1,0.1,1))
markers=b.obj("Markers",start,at(0,8,140,28))
pager=b.obj("Pages",start)
b.comp(pager,"Game.UI.ScrollWithPage",{"leftBtn":ref(prevTip),"rightBtn":ref(nextTip),"pagePrefab":ref(marker),"pageParent":tref(markers),
    "normalPageNumColor":[0.6,0.6,0.65,1],"activePageNumColor":[1,0.8,0.2,1],"originSize":[14,14],"activeSize":[20,20]})
hot(localized_button(start,"Start","start",at(0,-60,300,76),(0.95,0.55,0.15,1),34),"Start")
hot(localized_button(start,"Settings","settings",at(0,-140,220,56),(0.3,0.34,0.45,1),26),"Settings")
paused=panel("PausePanel","pause",340)
hot(localized_button(paused,"Resume","resume",at(0,10,280,72),(0.95,0.55,0.15,1),32),"Resume")
hot(localized_button(paused,"Settings","settings",at(0,-90,220,56),(0.3,0.34,0.45,1),26),"Settings")
settings=panel("SettingsPanel","settings",460,closes=True)
# Two tabs (MultiBtnHelper), each showing its page; the round shows the page of the selected tab.
tabs=b.obj("Tabs",settings,at(0,120,400,56))
tabButtons=[]
for i,(n,k) in enumerate((("LanguageTab","language"),("SoundTab","sound"))):
    o=localized_button(tabs,n,k,at(-100+i*200,0,170,48),(0.3,0.34,0.45,1),26)
    tabButtons.append([c for c in o["components"] if c["type"]=="Engine.UI.Button"][0])
tabHelper=b.comp(tabs,"Game.UI.MultiBtnHelper",{"btnMsgs":[{"btn":ref(t)} for t in tabButtons],"isHasDefaultSelect":True,"defaultSelectIndex":0,
    "isCustomSize":True,"originSize":[160,44],"clickSize":[180,52]})
langPage=b.obj("LanguagePage",settings,at(0,10,600,200))
for n,s_,x in (("Chinese","中文",-90),("English","English",90)):
    o,_=button(b,langPage,n,s_,at(x,20,150,60),(0.16,0.55,0.95,1),size=28)
    hot(o,n)
soundPage=b.obj("SoundPage",settings,at(0,10,600,200),active=False)
# The sound switch and the volume call SettingsPanel through their descriptors only.
cb=b.comp(settings,"Velmor.Core.ClassBind",{"scriptsToBind":[{"classNamespace":"HotUpdateScripts","className":"SettingsPanel","activeAfter":True,"fields":[]}]})
def hot_event(method): return {"classBind":ref(cb),"className":"HotUpdateScripts.SettingsPanel","methodName":method,"sceneObject":ref(settings)}
label(soundPage,"SoundLabel","sound",28,rect=at(-175,50,160,50),align=5)
sound=b.obj("Sound",soundPage,at(-40,50,48,48)); b.comp(sound,"Engine.UI.Image",{"color":[0.92,0.92,0.95,1]})
check=b.obj("Check",sound,at(0,0,32,32)); checkImage=b.comp(check,"Engine.UI.Image",{"color":[0.16,0.55,0.95,1]})
b.comp(sound,"Velmor.Pro.Runtime.UI.Toggle",{"graphic":ref(checkImage),"isOn":True,"hotEvents":[hot_event("SetSound")]})
label(soundPage,"VolumeLabel","volume",28,rect=at(-175,-30,160,50),align=5)
volume=b.obj("Volume",soundPage,at(80,-30,280,22)); b.comp(volume,"Engine.UI.Image",{"color":[0.3,0.34,0.45,1]})
fill=b.obj("Fill",volume,{"anchorMin":[0,0],"anchorMax":[0,1],"sizeDelta":[0,0]}); b.comp(fill,"Engine.UI.Image",{"color":[0.95,0.55,0.15,1]})
b.comp(volume,"Velmor.Pro.Runtime.UI.Slider",{"fillRect":tref(fill),"minValue":0,"maxValue":1,"value":0.8,"hotEvents":[hot_event("SetVolume")]})
back=localized_button(settings,"Back","back",at(0,-160,220,56),(0.3,0.34,0.45,1),26); hot(back,"CloseSettings")
closer=b.comp(settings,"Game.UI.HotMethodCall",{"typeFullName":"HotUpdateScripts.Menu","methodName":"CloseSettings"})
b.comp(settings,"Game.UI.ClickClose",{"clickCloseEvent":[{"target":ref(closer),"method":"Invoke"}]})
over=panel("OverPanel","gameover",420)
label(over,"ScoreLabel","score",30,gold,rect=at(-120,60,160,50),align=5)
final=number(over,"Score",at(-20,60,200,56),44,gold)
label(over,"BestLabel","best",24,rect=at(-120,0,160,40),align=5)
finalbest=number(over,"Best",at(-20,0,160,40),28)
hot(localized_button(over,"Again","again",at(0,-110,280,72),(0.95,0.55,0.15,1),32),"Start")

# A one-line notice for a new best score.
notice=b.obj("Notice",gc,at(0,250,420,48))
image(b,notice,[0.85,0.3,0.25,0.92])
_,noticeText=text(b,notice,"Text","",28,rect=full())
b.comp(notice,"Game.UI.NoticePanel",{"content":ref(noticeText)})

root=b.obj("GameRoot",plain=True)
# The write queue the best score is saved through.
b.comp(root,"Game.Tool.CoroutinePool",{})
bind(root,"Round",[objs("templates",templates),objs("hearts",hearts),
    part("score",score),part("best",best),part("clock",clock),part("finalScore",final),part("finalBest",finalbest),
    obj("startPanel",start),obj("noticeBar",bar),part("catcher",player),part("marquee",marquee),part("pages",pager),objs("tips",tips),obj("markers",markers),part("tabs",tabs),obj("languagePage",langPage),obj("soundPage",soundPage),obj("pausePanel",paused),obj("settingsPanel",settings),obj("overPanel",over)])
b.dump(sys.argv[1])
