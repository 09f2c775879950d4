import os, sys; sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui import *
# python3 samples/tools/game_scene.py OUT.scene RULES.json: the round's scene, with the rules table's text
# handed to the round controller.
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
# A number as places of ten digit texts each (Digits shows one per place).
def digits(parent,name,places,rect,size,color=(1,1,1,1),left=False):
    o=b.obj(name,parent,rect)
    w=size*0.56
    for p in range(places):
        slot=b.obj("P%d"%p,o,at((p-(places-1)/2)*w,0,w,size*1.3))
        for d in range(10):
            text(b,slot,str(d),str(d),size,color,rect=full(),active=d==0 and p==(0 if left else places-1))
    bind(o,"Digits",[{"fieldName":"left","fieldType":2,"value":"true" if left else "false"}])
    return o

cam=world("Main Camera",0,0); cam["transform"]["position"]=[0,0,-10]
b.comp(cam,"Engine.Camera",{"orthographicSize":5,"backgroundColor":[0.42,0.68,0.93,1]})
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
b.comp(player,"Engine.AudioSource",{"volume":0.8})
frames=[]
for f in range(4):
    fr=world("Frame%d"%f,0,0,player,active=f==0); fr["transform"].pop("position"); renderer(fr,"player_%d.png"%f,72,10)
    frames.append(fr)
sound=lambda name,file:{"fieldName":name,"fieldType":5,"path":"Assets/HotUpdateResources/Audio/"+file}
bind(player,"PlayerControl",[objs("frames",frames),sound("coinSound","coin.wav"),sound("bombSound","bomb.wav"),sound("gemSound","gem.wav")])

gc=canvas(b,"GameCanvas",20)
hud=b.obj("Hud",gc,full())
gold=(1,0.93,0.45,1)
label(hud,"ScoreLabel","score",30,gold,rect=at(24,-34,120,50,0,1)|{"pivot":[0,0.5]},align=3)
score=digits(hud,"Score",6,at(214,-34,150,50,0,1),36,gold,left=True)
label(hud,"BestLabel","best",22,(1,1,1,0.85),rect=at(24,-76,120,36,0,1)|{"pivot":[0,0.5]},align=3)
best=digits(hud,"Best",6,at(190,-76,100,36,0,1),24,(1,1,1,0.85),left=True)
label(hud,"TimeLabel","time",26,rect=at(-40,-34,100,50,0.5,1),align=5)
clock=digits(hud,"Clock",2,at(40,-34,60,50,0.5,1),36,left=True)
hearts=[]
for i in range(3):
    h=b.obj("Heart%d"%i,hud,at(-250+i*52,-36,44,40,1,1)); b.comp(h,"Engine.UI.Image",{"sprite":sprite("heart.png")}); hearts.append(h)
pause,_=button(b,hud,"Pause","II",at(-50,-36,64,56,1,1),(0.2,0.25,0.4,0.85),size=28); hot(pause,"Pause")
left,_=button(b,hud,"Left","←",at(100,80,150,110,0,0),(0.2,0.25,0.4,0.7),size=56); hot(left,"Left")
right,_=button(b,hud,"Right","→",at(-100,80,150,110,1,0),(0.2,0.25,0.4,0.7),size=56); hot(right,"Right")

def panel(name,title,h=380,active=False):
    p=b.obj(name,gc,full(),active=active)
    image(b,b.obj("Dim",p,full()),[0,0,0,0.45])
    image(b,b.obj("Panel",p,at(0,0,620,h)),[0.13,0.16,0.27,0.96])
    label(p,"Title",title,44,gold,rect=at(0,h/2-60,560,70))
    return p
start=panel("StartPanel","title",active=True)
label(start,"HowTo","howto",26,rect=at(0,40,560,80))
hot(localized_button(start,"Start","start",at(0,-50,300,76),(0.95,0.55,0.15,1),34),"Start")
hot(localized_button(start,"Settings","settings",at(0,-140,220,56),(0.3,0.34,0.45,1),26),"Settings")
paused=panel("PausePanel","pause",340)
hot(localized_button(paused,"Resume","resume",at(0,10,280,72),(0.95,0.55,0.15,1),32),"Resume")
hot(localized_button(paused,"Settings","settings",at(0,-90,220,56),(0.3,0.34,0.45,1),26),"Settings")
settings=panel("SettingsPanel","settings",400)
label(settings,"Language","language",28,rect=at(0,60,500,50))
hot(localized_button(settings,"Chinese","",at(-120,-20,200,64),(0.16,0.55,0.95,1),30),"Chinese")
hot(localized_button(settings,"English","",at(120,-20,200,64),(0.16,0.55,0.95,1),30),"English")
for n,s in (("Chinese","中文"),("English","English")):
    o=[x for x in b.objs if x["name"]==n and x["parent"]==settings["id"]][0]
    t=[x for x in b.objs if x["parent"]==o["id"]][0]
    t["components"]=[c for c in t["components"] if c["type"]!="Velmor.Core.LocalizedText"]
    [c for c in t["components"] if c["type"]=="Engine.UI.Text"][0]["fields"]["text"]=s
hot(localized_button(settings,"Back","back",at(0,-120,220,56),(0.3,0.34,0.45,1),26),"CloseSettings")
over=panel("OverPanel","gameover",420)
label(over,"ScoreLabel","score",30,gold,rect=at(-120,60,160,50),align=5)
final=digits(over,"Score",6,at(100,60,200,56),44,gold,left=True)
label(over,"BestLabel","best",24,rect=at(-120,0,160,40),align=5)
finalbest=digits(over,"Best",6,at(60,0,150,40),28,left=True)
hot(localized_button(over,"Again","again",at(0,-110,280,72),(0.95,0.55,0.15,1),32),"Start")

root=b.obj("GameRoot",plain=True)
bind(root,"Round",[{"fieldName":"rulesTable","fieldType":1,"value":rules},obj("player",player),objs("templates",templates),objs("hearts",hearts),
    part("score",score),part("best",best),part("clock",clock),part("finalScore",final),part("finalBest",finalbest),
    obj("startPanel",start),obj("pausePanel",paused),obj("settingsPanel",settings),obj("overPanel",over),obj("hud",hud)])
b.dump(sys.argv[1])
